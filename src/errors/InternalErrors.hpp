/*
 * Holds the messages of internal failures as inline constants, one object each for the whole
 * program however many files include them. They are grouped under comments that name the exception
 * type E to pass to raiseInternal; the constants are plain character pointers, so the compiler
 * does not check that pairing. raiseInternal fills nothing in, so a message with a variable part,
 * such as the data source one, has to be put together first.
 */
#pragma once

// The fixed texts of internal failures, raised with raiseInternal<E>.
namespace varnock::repository::internal_errors {

// std::logic_error
inline constexpr char const* ObjectNotInRepository =
    "Specified target object instance does not belong in this repository";
inline constexpr char const* ContextNotThreadSafe =
    "Data context should be thread safe for use with the Varnock Repository.";
inline constexpr char const* PromoteTargetMissing =
    "Object to promote must exist in the target repository.";
inline constexpr char const* NotInnerContext =
    "Data context must be the inner context for the current concurrent wrapper.";
// The compiler joins the two literals; the space ending the first keeps the words apart.
inline constexpr char const* NonRecursiveNeedsTargetRepository =
    "NonRecursiveTargetRepository only supports targetrepository::internal::TargetRepository "
    "instances.";
inline constexpr char const* NoFileExportFactory =
    "Repository was made without a file-export factory.";
inline constexpr char const* SubscriberNotAlive =
    "Subscriber is no longer alive. Check subscriber availability with 'alive' method.";
inline constexpr char const* SerializerNonObjectCollection =
    "ZORBEL Serializer does not currently support non-target.Object collections";

// std::runtime_error
inline constexpr char const* NoDataProtectionProvider =
    "Error determining data protection provider.";
// std::monostate is the one alternative of Variant that is not a list.
inline constexpr char const* EmptyVariant = "Cannot handle empty variant. Type is std::monostate.";
inline constexpr char const* NoCurrentMachine = "No virtual machine is current on this thread.";

// std::invalid_argument
inline constexpr char const* IncompatibleOrmelValue =
    "ORMEL property does not contain any value that is compatible with Varnock variant.";
// Inputs and outputs have separate texts, so the message tells which side of the handle's
// signature is wrong.
inline constexpr char const* HandleTakesInputs = "ZORBEL function handle must not take any inputs.";
inline constexpr char const* HandleReturnsOutputs =
    "ZORBEL function handle must not return any outputs.";
inline constexpr char const* FewerIdsThanClassNames = "Every class name needs an identifier.";
inline constexpr char const* NoFileExportOfType = "There is no file export of that type.";
// After the value given.
inline constexpr char const* NotADataSource = " is not a data source.";

}  // namespace varnock::repository::internal_errors
