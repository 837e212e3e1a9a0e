#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/binding/ObjectPolicy.hpp"
#include "kelvo/factory/Wrappable.hpp"
#include "target/Object.hpp"
#include "varnock/repository/IFileExport.hpp"
#include "varnock/utilities/kx/ClassMembers.hpp"

namespace varnock::repository::internal::kx {

// The native side of a host FileExport object: an export job, its settings and its run.
class IFileExportWrapper : public kelvo::factory::full::Wrappable {
public:
    // Grants no ownership.
    virtual std::weak_ptr<IFileExport> getFileExport() const = 0;
    virtual bool getOverwriteOutput() const = 0;
    virtual void setOverwriteOutput(bool overwrite) = 0;
    virtual std::u16string getPath() const = 0;
    virtual void setPath(std::u16string path) = 0;
    virtual void run(std::vector<target::Object> const& objects) = 0;
};

// Holds the job; the job keeps the repository that made it alive for every later run.
class FileExportWrapper : public IFileExportWrapper {
public:
    explicit FileExportWrapper(std::shared_ptr<IFileExport> const& job);
    ~FileExportWrapper() override;

    std::weak_ptr<IFileExport> getFileExport() const override { return job; }
    bool getOverwriteOutput() const override { return job->getOverwriteOutput(); }
    void setOverwriteOutput(bool overwrite) override { job->setOverwriteOutput(overwrite); }
    std::u16string getPath() const override { return job->getPath(); }
    void setPath(std::u16string path) override { job->setPath(path); }
    // A path holding a null character is refused with NotZORBELFile: the file would be opened at
    // the text before the null, past the extension and name checks.
    void run(std::vector<target::Object> const& objects) override;

private:
    std::shared_ptr<IFileExport> job;
};

}  // namespace varnock::repository::internal::kx

template <>
struct kelvo::factory::HandleTraits<varnock::repository::internal::kx::IFileExportWrapper> {
    static char const* className() { return "varnock.internal.repository.FileExport"; }
};

template <>
struct varnock::utilities::kx::ClassMembers<varnock::repository::internal::kx::IFileExportWrapper> {
    using W = varnock::repository::internal::kx::IFileExportWrapper;
    static void define(ClassDefiner<W>& d) {
        d.property("OverwriteOutput", &W::getOverwriteOutput, &W::setOverwriteOutput);
        d.property("Path", &W::getPath, &W::setPath);
        d.method("run", &W::run, "void", {"target.Object"});
    }
};
