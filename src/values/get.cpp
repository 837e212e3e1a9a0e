#include "values/get.hpp"

#include <variant>

#include "ormel/meta/Class.hpp"
#include "values/VariantTypeVisitor.hpp"
#include "varnock/utilities/types/TypeToName.hpp"
#include "varnock/values/StandardTypes.hpp"

namespace varnock::utilities::types {

namespace {

// What the standard visit raises for a valueless variant, with the text callers see.
class UnexpectedIndex : public std::bad_variant_access {
public:
    char const* what() const noexcept override { return "Unexpected index"; }
};

template <class E>
std::u16string expectedTypeName() {
    if constexpr (std::is_same_v<E, ormel::ModelElement>) {
        return ormel::ModelElement::metaClass()->getQualifiedName();
    } else {
        // Kept for the life of the process, made once on first use.
        static ormel::meta::Type const handle = standardType<E>();
        return TypeToName::get(handle);
    }
}

}  // namespace

template <class R>
requires detail::isReadableVector<R> R get(Variant const& value,
                                           std::u16string const& argumentName) {
    VariantTypeVisitor<R, true> const reader{argumentName,
                                             expectedTypeName<typename R::value_type>()};
    if (value.valueless_by_exception()) {
        throw UnexpectedIndex();
    }
    return *std::visit(reader, value);
}

template std::vector<bool> get<std::vector<bool>>(Variant const&, std::u16string const&);
template std::vector<signed char> get<std::vector<signed char>>(Variant const&,
                                                                std::u16string const&);
template std::vector<short> get<std::vector<short>>(Variant const&, std::u16string const&);
template std::vector<int> get<std::vector<int>>(Variant const&, std::u16string const&);
template std::vector<long> get<std::vector<long>>(Variant const&, std::u16string const&);
template std::vector<unsigned char> get<std::vector<unsigned char>>(Variant const&,
                                                                    std::u16string const&);
template std::vector<unsigned short> get<std::vector<unsigned short>>(Variant const&,
                                                                      std::u16string const&);
template std::vector<unsigned int> get<std::vector<unsigned int>>(Variant const&,
                                                                  std::u16string const&);
template std::vector<unsigned long> get<std::vector<unsigned long>>(Variant const&,
                                                                    std::u16string const&);
template std::vector<double> get<std::vector<double>>(Variant const&, std::u16string const&);
template std::vector<std::u16string> get<std::vector<std::u16string>>(Variant const&,
                                                                      std::u16string const&);
template std::vector<ormel::ModelElement> get<std::vector<ormel::ModelElement>>(
    Variant const&, std::u16string const&);

}  // namespace varnock::utilities::types
