#pragma once

// The host's virtual machine. A machine runs host functions for the module: each request is
// queued and run, in the order made, on the machine's own thread, and answered with a future. A
// request made from that thread (host code asking for more host code) runs at once, so the
// machine never waits for itself. Tests play host code by defining host functions as callables.

#include <atomic>
#include <boost/container/vector.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/future.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/msg_svc/exchange/IDType.hpp"
#include "zbutil/cmddistributor/RunOptions.hpp"
#include "zx/Matrix.hpp"

namespace rhu {

using Output = std::unique_ptr<zxArray_tag, zbutil::cmddistributor::ZxArrayDeleter>;
using Outputs = boost::container::vector<Output>;
using Result = boost::shared_ptr<Outputs>;

// Where a request stands: queued 0, running 1, done 2. Released once the machine holds nothing of
// the request's shared state any more.
class Task {
public:
    int state() const { return state_.load(); }
    void setState(int state) { state_.store(state); }

    void markReleased() {
        released_.store(true);
        released_.notify_all();
    }
    void waitReleased() const { released_.wait(false); }

private:
    std::atomic<int> state_{0};
    std::atomic<bool> released_{false};
};

class TaskReference {
public:
    virtual ~TaskReference() = default;
    // The task's state (see Task); 3 when no task is attached. The flag is not used here.
    virtual int getTaskState(bool flag) const = 0;
    // Continuations are not offered: always throws std::runtime_error.
    virtual void then(std::function<void()> continuation) = 0;
    // Does nothing.
    virtual void keepAlive() = 0;
};

template <class R>
class Future : public boost::unique_future<R>, public TaskReference {
public:
    Future() = default;
    Future(boost::unique_future<R>&& state, std::shared_ptr<Task const> task)
        : boost::unique_future<R>(std::move(state)), task_(std::move(task)) {}
    Future(Future&& other) noexcept = default;
    Future& operator=(Future&& other) noexcept {
        awaitRelease();
        boost::unique_future<R>::operator=(std::move(other));
        task_ = std::move(other.task_);
        return *this;
    }
    // The shared state is let go only after the machine has let go of it, so that a stored
    // failure dies on this thread: copies of a Boost exception share their details through a
    // count that is not atomic, and the thrown copy dies on this thread too.
    ~Future() override { awaitRelease(); }

    int getTaskState(bool /*flag*/) const override { return task_ ? task_->state() : 3; }
    void then(std::function<void()> /*continuation*/) override {
        throw std::runtime_error("then is unsupported");
    }
    void keepAlive() override {}

private:
    void awaitRelease() const {
        if (task_) {
            task_->waitReleased();
        }
    }

    std::shared_ptr<Task const> task_;
};

// What a request carries of the thread that made it. While the machine runs the request, the
// running thread's context is the requester's, so code that the request runs can tell on whose
// behalf it runs. The machine does not look inside.
class RequestContext {
public:
    virtual ~RequestContext() = default;

    // The calling thread's context: what it set, or what the request it runs brought along.
    static std::shared_ptr<RequestContext const> current();

    // Sets the calling thread's context for a scope.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<RequestContext const> context);
        ~Scope();
        Scope(Scope const&) = delete;
        Scope& operator=(Scope const&) = delete;

    private:
        std::shared_ptr<RequestContext const> previous_;
    };
};

class RHU : public std::enable_shared_from_this<RHU> {
public:
    using Arguments = std::vector<zxArray_tag*>;
    // A host function: given its arguments (borrowed) and the number of outputs asked for, it
    // answers its outputs. It may throw anything; the failure goes into the request's future.
    using Function =
        std::function<std::vector<matrix::unique_array>(Arguments const&, std::size_t nargout)>;

    // Worker: requests run on the machine's own thread. Inline: every request runs inside feval.
    enum class Mode { Worker, Inline };
    // Failures a test can make every later request have: feval throws at once, or answers a
    // future without shared state.
    enum class Fault { None, ThrowOnRequest, NoSharedState };

    struct Request {
        std::string function;
        // The function a handle argument names ("feval", "nargin", "nargout"), else empty.
        std::string target;
        Arguments arguments;
        std::uint64_t nargout = 0;
        foundation::msg_svc::exchange::IDType id = 0;
        std::thread::id requester;
        // Default until the request runs.
        std::thread::id executor;
    };

    static std::shared_ptr<RHU> create(Mode mode = Mode::Worker);
    ~RHU();
    RHU(RHU const&) = delete;
    RHU& operator=(RHU const&) = delete;

    // Asks for a function to run: "feval" runs the function the handle in arguments[0] names with
    // the other arguments; "nargin" and "nargout" answer a handle's declared counts as a 1 x 1
    // double; any other name runs the function of that name. The arguments must live until the
    // request is done.
    Future<Result> feval(std::string const& function, Arguments const& arguments,
                         std::uint64_t nargout, cmddistributor::RunOptions options,
                         foundation::msg_svc::exchange::IDType id);
    foundation::msg_svc::exchange::IDType createRequestID();

    // Defines (or replaces) a host function with its declared numbers of inputs and outputs;
    // negative means "variable", as the host reports it.
    void define(std::string const& name, double nargin, double nargout, Function function);
    // Makes "nargin" or "nargout" of the function answer with what answer gives instead.
    void overrideCount(std::string const& name, std::string const& countFunction, Function answer);

    // Every request made so far, in order.
    std::vector<Request> requests() const;
    void clearRequests();
    void setFault(Fault fault);

    // The machine's own thread (none in inline mode).
    std::thread::id workerThread() const;
    // Whether the calling thread is some machine's own thread.
    static bool onAMachinesThread();

    struct Impl;

private:
    explicit RHU(Mode mode);

    std::shared_ptr<Impl> impl_;
};

class Factory {
public:
    // The calling thread's current machine, possibly none. While a machine runs a request, it is
    // the current machine of the thread that runs it.
    static std::shared_ptr<RHU> getCurrentLocalRHU();
    static void setCurrentLocalRHU(std::shared_ptr<RHU> machine);
};

// Makes a machine the calling thread's current one for a scope.
class CurrentRHUGuard {
public:
    explicit CurrentRHUGuard(std::shared_ptr<RHU> machine);
    ~CurrentRHUGuard();
    CurrentRHUGuard(CurrentRHUGuard const&) = delete;
    CurrentRHUGuard& operator=(CurrentRHUGuard const&) = delete;

private:
    std::shared_ptr<RHU> previous_;
};

}  // namespace rhu
