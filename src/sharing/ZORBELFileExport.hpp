#pragma once

#include <memory>
#include <string>
#include <vector>

#include "repository/IFileExportFactory.hpp"
#include "repository/IMultiContextRepository.hpp"
#include "varnock/repository/IFileExport.hpp"

namespace varnock::repository::internal::sharing {

// Writes objects as a host-language function file that recreates them and adds them to the host's
// target repository; the function is named after the file. Lookups of a run go through the
// repository that made the job. A repository owned through a shared_ptr (every one the process
// hands out) is kept alive by the job; any other must outlive it.
class ZORBELFileExport : public IFileExport {
public:
    explicit ZORBELFileExport(IMultiContextRepository* repository);
    ~ZORBELFileExport() override;

    bool getOverwriteOutput() const override;
    void setOverwriteOutput(bool overwrite) override;
    // The path exactly as set; a run works on its own copy.
    std::u16string getPath() const override;
    void setPath(std::u16string const& path) override;
    // Checks the path, generates the code and writes the file. Nothing is written when a check or
    // the generation fails; the file is replaced whole, and a write that fails raises SaveError
    // with the previous file untouched.
    void run(std::vector<target::Object> const& objects) override;

private:
    IMultiContextRepository* repository;
    std::shared_ptr<IMultiContextRepository> keepAlive;
    std::u16string path = u"registerTargets.zbl";
    bool overwriteOutput = false;
};

// Makes a ZORBELFileExport for FileExportType::Zorbel and nothing for any other type.
class ZORBELFileExportFactory : public IFileExportFactory {
public:
    std::unique_ptr<IFileExport> create(FileExportType type,
                                        IMultiContextRepository* repository) const override;
};

}  // namespace varnock::repository::internal::sharing
