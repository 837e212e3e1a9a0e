#pragma once

// A virtual machine for host tests: current on the test's thread while the fixture lives, with
// host functions defined as callables and handles to them.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "HostSupport.hpp"
#include "foundation/core/except/IException.hpp"
#include "repository/ReaderWriterLock.hpp"
#include "resource_core/BaseMsgID.hpp"
#include "rhu/RHU.hpp"
#include "support/Waiting.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace host {

using Outputs = std::vector<matrix::unique_array>;
using rhu::RHU;

inline Outputs outputs(zxArray_tag* first) {
    Outputs out;
    out.emplace_back(first);
    return out;
}

inline RHU::Function answering(bool value) {
    return [value](RHU::Arguments const&, std::size_t) {
        return outputs(zxCreateLogicalScalar(value));
    };
}

inline RHU::Function doingNothing() {
    return [](RHU::Arguments const&, std::size_t) { return Outputs{}; };
}

struct Machine {
    std::shared_ptr<RHU> vm = RHU::create();
    rhu::CurrentRHUGuard current{vm};

    // Defines the function and answers a handle to it.
    Array function(std::string const& name, double nargin, double nargout, RHU::Function body) {
        vm->define(name, nargin, nargout, std::move(body));
        return Array(zxCreateFunctionHandle(name));
    }

    // The log's requests of one function ("feval", "nargin", "nargout").
    std::vector<RHU::Request> requests(std::string const& function) const {
        std::vector<RHU::Request> found;
        for (RHU::Request const& request : vm->requests()) {
            if (request.function == function) {
                found.push_back(request);
            }
        }
        return found;
    }
};

// The first argument of a message failure as UTF-16 text, empty when there is none.
inline std::u16string firstTextArgument(std::function<void()> const& action) {
    try {
        action();
    } catch (foundation::core::except::IMsgIDException const& e) {
        auto const& arguments = e.GetBaseMsgIDObj().arguments();
        if (!arguments.empty() && std::holds_alternative<std::u16string>(arguments.front())) {
            return std::get<std::u16string>(arguments.front());
        }
    }
    return {};
}

// Whether the machine has been asked to run the function.
inline bool asked(RHU const& vm, std::string const& function) {
    for (RHU::Request const& request : vm.requests()) {
        if (request.target == function) {
            return true;
        }
    }
    return false;
}

// Until a writer has claimed a lock and turns new readers away.
inline void waitForAWriter() {
    while (varnock::repository::internal::ReaderWriterLock::waitingWriters() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline std::error_code const deadlock =
    std::make_error_code(std::errc::resource_deadlock_would_occur);

// The error code of a std::system_error the action raises; an empty code when it raises none.
inline std::error_code systemError(std::function<void()> const& action) {
    try {
        action();
    } catch (std::system_error const& e) {
        return e.code();
    }
    return {};
}

// Adds a named object of the class, quietly, into the layer.
template <class Object>
void addNatively(varnock::repository::ITargetRepository& repository, std::u16string const& name,
                 varnock::repository::DataSource source) {
    Object made(repository.create(Object::metaClass()));
    made->setName(name);
    varnock::repository::AddOptions options;
    options.SuppressOutput = true;
    options.DataSource = source;
    repository.add({made}, options);
}

// The same through a repository of its own.
template <class Object>
void addNatively(std::u16string const& name, varnock::repository::DataSource source) {
    addNatively<Object>(*varnock::repository::createTargetRepository(false), name, source);
}

inline bool found(zxArray_tag* repo, std::u16string const& cls, std::u16string const& id) {
    Array const result = driver::call(repo, "get", {text(cls).get(), text(id).get()});
    return static_cast<bool>(element<target::Object>(result.get()));
}

inline std::size_t count(Array const& result) {
    return zxGetNumberOfElements(result.get());
}

inline Array subscribe(zxArray_tag* handle) {
    return driver::callFunction("varnock.internal.repository.subscribeToGlobalChanges", {handle});
}

}  // namespace host
