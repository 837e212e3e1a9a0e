/*
 * Runs callables registered by name as host functions and answers each request through a future.
 * feval logs the request and wraps it in a job, which runs at once or is queued for the worker;
 * run then dispatches it and settles the promise. The machine, its worker and its jobs share one
 * Impl, whose mutex guards the queue, definitions, log and fault. Callables run outside that
 * mutex, so they may make requests themselves.
 */
#include "rhu/RHU.hpp"

#include <boost/exception_ptr.hpp>
#include <boost/make_shared.hpp>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>

#include "foundation/core/except/Exception.hpp"
#include "rhu/Errors.hpp"

namespace rhu {

namespace {

thread_local std::shared_ptr<RHU> currentMachine;
thread_local std::shared_ptr<RequestContext const> currentContext;
thread_local bool machinesThread = false;

bool isCountFunction(std::string const& name) {
    return name == "nargin" || name == "nargout";
}

// The functions that act on the function handle in their first argument.
bool namesAHandle(std::string const& name) {
    return name == "feval" || isCountFunction(name);
}

bool isHandle(zxArray_tag const* array) {
    return array != nullptr && zxGetClassID(array) == zxFUNCTION_CLASS;
}

template <class Id, class... Args>
[[noreturn]] void raise(Args const&... args) {
    throw foundation::core::except::Exception<Id, std::exception>(Id(args...));
}

}  // namespace

std::shared_ptr<RequestContext const> RequestContext::current() {
    return currentContext;
}

// The former context is kept in the scope, so scopes nest; they must end in reverse order, on the
// thread that made them.
RequestContext::Scope::Scope(std::shared_ptr<RequestContext const> context)
    : previous_(std::exchange(currentContext, std::move(context))) {}

RequestContext::Scope::~Scope() {
    currentContext = std::move(previous_);
}

std::shared_ptr<RHU> Factory::getCurrentLocalRHU() {
    return currentMachine;
}

void Factory::setCurrentLocalRHU(std::shared_ptr<RHU> machine) {
    currentMachine = std::move(machine);
}

CurrentRHUGuard::CurrentRHUGuard(std::shared_ptr<RHU> machine)
    : previous_(std::exchange(currentMachine, std::move(machine))) {}

CurrentRHUGuard::~CurrentRHUGuard() {
    // The machine set here may be the last owner of itself; release it after the slot is restored.
    std::shared_ptr<RHU> const leaving = std::exchange(currentMachine, std::move(previous_));
}

struct RHU::Impl {
    struct Definition {
        double nargin = 0;
        double nargout = 0;
        // Shared, so that a lookup under the mutex copies no callable and a replaced one dies
        // outside it: a callable's copy or destructor may be anyone's code.
        std::shared_ptr<Function const> function;
        std::shared_ptr<Function const> narginAnswer;
        std::shared_ptr<Function const> nargoutAnswer;
    };

    explicit Impl(Mode mode) : mode(mode) {}

    Mode const mode;
    // Weak, because the machine owns this Impl and a shared pointer would keep both alive for
    // good. Once the machine is gone, jobs still queued run with no current machine.
    std::weak_ptr<RHU> self;
    // Stays the default id in inline mode, which no running thread has.
    std::thread::id workerId;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
    std::map<std::string, Definition> functions;
    std::vector<Request> log;
    // How many requests were cleared from the log. A request's sequence number minus this is its
    // index in the log.
    std::size_t logBase = 0;
    Fault fault = Fault::None;
    std::atomic<foundation::msg_svc::exchange::IDType> nextId{1};

    // Returns a copy that shares the callables, so define may replace a function while the old one
    // is still running. A name known only through overrideCount has no function and counts as
    // undefined.
    Definition find(std::string const& name) {
        std::lock_guard const lock(mutex);
        auto const it = functions.find(name);
        if (it == functions.end() || !it->second.function || !*it->second.function) {
            raise<zorbel::VM::UndefinedFunction>(name);
        }
        return it->second;
    }

    std::vector<matrix::unique_array> dispatch(Request const& request) {
        if (!namesAHandle(request.function)) {
            return (*find(request.function).function)(request.arguments, request.nargout);
        }
        // Checked here and not in feval, so a wrong argument fails the future instead of the call
        // that made the request.
        if (request.arguments.empty() || !isHandle(request.arguments.front())) {
            raise<zorbel::VM::NotAFunctionHandle>(request.function);
        }
        Definition const definition = find(request.target);
        if (request.function == "feval") {
            // The handle itself is dropped: feval with {h, a, b} runs h's function with {a, b}.
            Arguments const rest(request.arguments.begin() + 1, request.arguments.end());
            return (*definition.function)(rest, request.nargout);
        }
        bool const inputs = request.function == "nargin";
        auto const& answer = inputs ? definition.narginAnswer : definition.nargoutAnswer;
        if (answer) {
            return (*answer)({request.arguments.front()}, request.nargout);
        }
        std::vector<matrix::unique_array> out;
        out.emplace_back(zxCreateDoubleScalar(inputs ? definition.nargin : definition.nargout));
        return out;
    }

    void run(std::size_t sequence, Request const& request,
             std::shared_ptr<RequestContext const> const& context, boost::promise<Result>& promise,
             Task& task) {
        task.setState(1);
        {
            std::lock_guard const lock(mutex);
            // The log may have been cleared since the request was made. With logBase 5, sequence 3
            // is gone and is skipped, while sequence 6 is log[1].
            if (sequence >= logBase && sequence - logBase < log.size()) {
                log[sequence - logBase].executor = std::this_thread::get_id();
            }
        }
        RequestContext::Scope const onBehalf(context);
        CurrentRHUGuard const machine(self.lock());
        try {
            std::vector<matrix::unique_array> outputs = dispatch(request);
            auto result = boost::make_shared<Outputs>();
            for (matrix::unique_array& output : outputs) {
                result->push_back(Output(output.release()));
            }
            // The state is set before the promise on every path, so a thread woken by the future
            // already reads 2.
            task.setState(2);
            promise.set_value(result);
        } catch (boost::exception_detail::clone_base const&) {
            task.setState(2);
            promise.set_exception(boost::current_exception());
        } catch (std::system_error const& e) {
            // Keeps the type and its error code, which Boost would reduce to the base class.
            task.setState(2);
            promise.set_exception(boost::copy_exception(e));
        } catch (...) {
            task.setState(2);
            promise.set_exception(boost::current_exception());
        }
    }

    void work() {
        machinesThread = true;
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !queue.empty(); });
                // Tested instead of stopping, so the queue is drained first: stopped with two jobs
                // waiting, the worker runs both and then ends.
                if (queue.empty()) {
                    return;
                }
                job = std::move(queue.front());
                queue.pop_front();
            }
            // Runs without the lock, since a job that calls feval takes the same mutex, which is
            // not recursive.
            job();
        }
    }
};

namespace {

// The worker thread: it shares the machine's state, so it may outlive the machine object.
class Worker {
public:
    static std::thread start(std::shared_ptr<RHU::Impl> impl) {
        return std::thread([impl = std::move(impl)] { impl->work(); });
    }
};

}  // namespace

RHU::RHU(Mode mode) : impl_(std::make_shared<Impl>(mode)) {}

std::shared_ptr<RHU> RHU::create(Mode mode) {
    std::shared_ptr<RHU> machine(new RHU(mode));
    // Set before the worker starts, because run() locks it to make this machine the current one.
    machine->impl_->self = machine;
    if (mode == Mode::Worker) {
        std::thread worker = Worker::start(machine->impl_);
        machine->impl_->workerId = worker.get_id();
        // The thread is detached: it ends once the machine is gone and its queue is empty, and a
        // machine released by a request on its own thread cannot join itself.
        worker.detach();
    }
    return machine;
}

RHU::~RHU() {
    {
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard const lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
}

Future<Result> RHU::feval(std::string const& function, Arguments const& arguments,
                          std::uint64_t nargout, cmddistributor::RunOptions /*options*/,
                          foundation::msg_svc::exchange::IDType id) {
    Request request;
    request.function = function;
    // Without a handle the target stays empty, and dispatch raises the error later.
    if (namesAHandle(function) && !arguments.empty() && isHandle(arguments.front())) {
        request.target = zxGetFunctionName(arguments.front());
    }
    request.arguments = arguments;
    request.nargout = nargout;
    request.id = id;
    request.requester = std::this_thread::get_id();

    Fault fault = Fault::None;
    std::size_t sequence = 0;
    {
        std::lock_guard const lock(impl_->mutex);
        fault = impl_->fault;
        // Taken under the same lock as the push, so the number belongs to this entry. Logging
        // comes before the fault checks, so refused requests appear in requests() too.
        sequence = impl_->logBase + impl_->log.size();
        impl_->log.push_back(request);
    }
    if (fault == Fault::ThrowOnRequest) {
        raise<zorbel::VM::RequestRefused>(function);
    }
    if (fault == Fault::NoSharedState) {
        return Future<Result>();
    }

    auto task = std::make_shared<Task>();
    auto promise = std::make_shared<boost::promise<Result>>();
    Future<Result> future(promise->get_future(), task);
    auto job = [impl = impl_, sequence, request = std::move(request),
                context = RequestContext::current(), promise, task]() mutable {
        // The order matters: a Future being destroyed waits for markReleased, so the job must have
        // given up its promise by then. Otherwise this thread could be the last to let go of a
        // stored failure.
        impl->run(sequence, request, context, *promise, *task);
        promise.reset();
        task->markReleased();
    };
    // A nested request runs ahead of those already queued: if A runs while B waits, a request made
    // by A is done before B starts.
    if (impl_->mode == Mode::Inline || std::this_thread::get_id() == impl_->workerId) {
        job();
        return future;
    }
    {
        std::lock_guard const lock(impl_->mutex);
        impl_->queue.push_back(std::move(job));
    }
    impl_->wake.notify_one();
    return future;
}

// The first id is 1. Ids are unique within one machine only.
foundation::msg_svc::exchange::IDType RHU::createRequestID() {
    return impl_->nextId.fetch_add(1);
}

void RHU::define(std::string const& name, double nargin, double nargout, Function function) {
    // Declared before the lock and so destroyed after it: the swap leaves the old callable here,
    // and it dies with the mutex free. Answers set by overrideCount stay in place.
    auto replaced = std::make_shared<Function const>(std::move(function));
    std::lock_guard const lock(impl_->mutex);
    Impl::Definition& definition = impl_->functions[name];
    definition.nargin = nargin;
    definition.nargout = nargout;
    definition.function.swap(replaced);
}

void RHU::overrideCount(std::string const& name, std::string const& countFunction,
                        Function answer) {
    auto replaced = std::make_shared<Function const>(std::move(answer));
    std::lock_guard const lock(impl_->mutex);
    // Creates the entry if the name is new. Any countFunction other than "nargin" sets the answer
    // for nargout.
    Impl::Definition& definition = impl_->functions[name];
    (countFunction == "nargin" ? definition.narginAnswer : definition.nargoutAnswer).swap(replaced);
}

// The copies hold the borrowed argument pointers, not the arrays, so these may be followed only
// while the requester's arguments live.
std::vector<RHU::Request> RHU::requests() const {
    std::lock_guard const lock(impl_->mutex);
    return impl_->log;
}

void RHU::clearRequests() {
    std::lock_guard const lock(impl_->mutex);
    // Moves the base on by what is dropped, so requests still queued do not write their executor
    // into newer entries.
    impl_->logBase += impl_->log.size();
    impl_->log.clear();
}

// Read once in feval, so requests already queued are not affected.
void RHU::setFault(Fault fault) {
    std::lock_guard const lock(impl_->mutex);
    impl_->fault = fault;
}

std::thread::id RHU::workerThread() const {
    return impl_->workerId;
}

// The flag is set in work() only, so requests run inline do not turn it on.
bool RHU::onAMachinesThread() {
    return machinesThread;
}

}  // namespace rhu
