/*
 * Runs an export job once its path has passed a check for null characters.
 */
#include "host/repository/FileExportWrapper.hpp"

#include "errors/Raise.hpp"
#include "varnock/errors/ExportMessages.hpp"

namespace varnock::repository::internal::kx {

FileExportWrapper::FileExportWrapper(std::shared_ptr<IFileExport> const& job) : job(job) {}

FileExportWrapper::~FileExportWrapper() = default;

void FileExportWrapper::run(std::vector<target::Object> const& objects) {
    // Checked at each run, not in setPath, so a path set directly on the job is covered too.
    std::u16string const path = job->getPath();
    if (path.find(u'\0') != std::u16string::npos) {
        raise<varnock::Export::NotZORBELFile>(path);
    }
    job->run(objects);
}

}  // namespace varnock::repository::internal::kx
