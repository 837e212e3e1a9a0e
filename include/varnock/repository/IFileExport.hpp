#pragma once

#include <string>
#include <vector>

#include "target/Object.hpp"
#include "varnock/Api.hpp"

namespace varnock::repository {

// An export job handed out by getFileExport: writes the objects it is given to the file at its
// path.
class VARNOCK_REPOSITORY_API IFileExport {
public:
    virtual bool getOverwriteOutput() const = 0;
    virtual void setOverwriteOutput(bool overwrite) = 0;
    virtual std::u16string getPath() const = 0;
    virtual void setPath(std::u16string const& path) = 0;
    virtual void run(std::vector<target::Object> const& objects) = 0;
    virtual ~IFileExport() = default;
};

}  // namespace varnock::repository
