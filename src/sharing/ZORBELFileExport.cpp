#include "sharing/ZORBELFileExport.hpp"

#include <memory>
#include <string>
#include <system_error>

#include "bq/filesystem/Operations.hpp"
#include "bq/filesystem/PathForm.hpp"
#include "bq/filesystem/PathParts.hpp"
#include "bq/filesystem/ReplacementFile.hpp"
#include "bq/i18n/String.hpp"
#include "errors/FailureReason.hpp"
#include "errors/Raise.hpp"
#include "sharing/SerializeToZORBELCodeStrategy.hpp"
#include "varnock/errors/ExportMessages.hpp"
#include "varnock/errors/OperationsMessages.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"
#include "zx/Matrix.hpp"

namespace varnock::repository::internal::sharing {

namespace {

constexpr char16_t const* zblExtension = u"zbl";
constexpr char16_t const* indent = u"    ";

std::u16string joined(std::vector<std::u16string> const& names) {
    std::u16string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += u", ";
        }
        text += names[i];
    }
    return text;
}

std::u16string fileText(std::u16string const& functionName, std::u16string const& mainCode,
                        std::vector<std::u16string> const& names) {
    std::u16string const in = indent;
    std::u16string text = u"function registeredObjects = " + functionName + u"(varargin)\n";
    text += u"% This function was generated using target data export.\n";
    text += u"\n";
    text += mainCode;
    if (names.size() > 1) {
        text += in + u"targetObjects = [" + joined(names) + u"];\n\n";
    }
    text += in + u"% Add the target objects to ZORBEL memory\n";
    std::u16string const added = names.size() == 1 ? names.front() : u"targetObjects";
    text += in + u"registeredObjects = target.add(" + added + u", varargin{:});\n";
    text += u"end\n";
    return text;
}

// Replaced whole, so a failed or interrupted write keeps the previous export.
void writeFile(std::u16string const& path, std::u16string const& text) {
    try {
        bq::filesystem::replace_file(bq::filesystem::detail::make_native_access_form(path),
                                     bq::i18n::to_string(text));
    } catch (std::system_error const& error) {
        FailureReason const reason = error.code().value() == 0
                                         ? FailureReason(std::u16string(u"Unknown error."))
                                         : FailureReason(error.code().message());
        raiseFileError<targetrepository::Operations::SaveError>(reason, path);
    }
}

}  // namespace

ZORBELFileExport::ZORBELFileExport(IMultiContextRepository* repository)
    : repository(repository), keepAlive(repository->weak_from_this().lock()) {}

ZORBELFileExport::~ZORBELFileExport() = default;

bool ZORBELFileExport::getOverwriteOutput() const {
    return overwriteOutput;
}

void ZORBELFileExport::setOverwriteOutput(bool overwrite) {
    overwriteOutput = overwrite;
}

std::u16string ZORBELFileExport::getPath() const {
    return path;
}

void ZORBELFileExport::setPath(std::u16string const& newPath) {
    path = newPath;
}

void ZORBELFileExport::run(std::vector<target::Object> const& objects) {
    namespace fs = bq::filesystem;
    std::u16string file = getPath();
    if (!file.empty()) {
        file = fs::detail::make_native_form(file, true);
    }
    std::u16string extension = fs::detail::extract_extension(file);
    if (extension.empty()) {
        fs::detail::replace_extension(file, zblExtension);
        extension = zblExtension;
    }
    if (bq::i18n::detail::compare(extension, zblExtension,
                                  bq::i18n::detail::normalized_case_sensitive) != 0) {
        raise<varnock::Export::NotZORBELFile>(file);
    }
    std::u16string const functionName = fs::detail::extract_stem(file);
    if (!matrix::detail::noninlined::zx_array_api::zxIsValidZblName(functionName)) {
        raise<varnock::Export::NotZORBELFile>(file);
    }
    if (!getOverwriteOutput() && fs::exists(file)) {
        raise<varnock::Export::FileExists>(file);
    }
    std::u16string const folder = fs::detail::extract_parent_path(file);
    if (!folder.empty() && !fs::exists(folder)) {
        raise<varnock::Export::DirectoryDoesNotExist>(folder);
    }

    auto const strategy = std::make_shared<SerializeToZORBELCodeStrategy>(repository, indent);
    model::foundation::TargetObjectTraversal traversal(strategy);
    for (auto const& object : objects) {
        traversal.execute(target::Data(object));
    }
    std::vector<std::u16string> const names = strategy->getVariableNames(objects);
    if (names.empty()) {
        raise<varnock::Export::NoObjectsExported>();
    }
    writeFile(file, fileText(functionName, strategy->getCode(), names));
}

std::unique_ptr<IFileExport> ZORBELFileExportFactory::create(
    FileExportType type, IMultiContextRepository* repository) const {
    if (type != FileExportType::Zorbel) {
        return nullptr;
    }
    return std::make_unique<ZORBELFileExport>(repository);
}

}  // namespace varnock::repository::internal::sharing
