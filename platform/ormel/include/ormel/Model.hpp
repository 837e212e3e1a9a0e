#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/uuid/uuid.hpp>

#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/ModelConstellation.hpp"
#include "ormel/ModelElement.hpp"

namespace ormel {

class ModelImpl;
class Transaction;

// The counted handle of a model. Equality is identity.
class Model {
public:
    using Impl = ModelImpl;
    class Freezer;
    class Thawer;

    Model() noexcept = default;
    explicit Model(ModelImpl* impl, bool addReference = true) noexcept
        : impl_(impl, addReference) {}

    // A new, empty, unfrozen model. A nil id makes a fresh one.
    static Model create(boost::uuids::uuid const& id, ModelConstellation const& constellation,
                        WorkQueueFactory const& workQueueFactory);

    // Freezes the model until a thawer exists (and again when it is gone).
    Freezer freeze() const;

    explicit operator bool() const noexcept { return impl_ != nullptr; }
    ModelImpl* get() const noexcept { return impl_.get(); }
    ModelImpl* operator->() const { return &getImpl(); }
    ModelImpl& getImpl() const {
        if (!impl_) {
            detail::raiseLogicError("Cannot use an empty model handle.");
        }
        return *impl_;
    }

    friend bool operator==(Model const& a, Model const& b) noexcept { return a.impl_ == b.impl_; }

private:
    boost::intrusive_ptr<ModelImpl> impl_;
};

// Keeps a model frozen. Movable.
class Model::Freezer {
public:
    Freezer(Freezer&& other) noexcept;
    Freezer& operator=(Freezer&& other) noexcept;
    Freezer(Freezer const&) = delete;
    Freezer& operator=(Freezer const&) = delete;
    ~Freezer();

    // The model is writable while the thawer lives.
    std::unique_ptr<Thawer> thaw() const;
    Model const& getModel() const noexcept { return model_; }

private:
    friend class Model;
    explicit Freezer(Model model);
    Model model_;
};

class Model::Thawer {
public:
    ~Thawer();
    Thawer(Thawer const&) = delete;
    Thawer& operator=(Thawer const&) = delete;

private:
    friend class Model::Freezer;
    explicit Thawer(Model model);
    Model model_;
};

// A model: its table of elements in creation order, its transactions and
// its freeze state. Writing is not thread-safe: one writer at a time, and
// no readers while it writes; callers lock. Writes to a frozen model are
// allowed (isFrozen tells).
class ModelImpl {
public:
    ModelImpl(ModelImpl const&) = delete;
    ModelImpl& operator=(ModelImpl const&) = delete;
    ~ModelImpl();

    boost::uuids::uuid const& getModelId() const noexcept { return id_; }

    // Opens a transaction (undoable is accepted for form: every transaction
    // can be rolled back).
    std::unique_ptr<Transaction> beginTransaction(bool undoable = true);
    bool hasOpenTransaction() const noexcept { return !transactions_.empty(); }

    // The elements no other element contains, in creation order.
    std::vector<ModelElement> getTopLevelElements() const;
    // Every element, nested ones included, in creation order; rollback puts
    // destroyed elements back in their places.
    std::vector<ModelElement> getAllElements() const;
    // Calls f with every element in table order until it returns false. f
    // must not create or destroy elements of this model (an internal failure
    // is raised when it does); it may change property values.
    void forEachElement(std::function<bool(ModelElement const&)> const& f) const;
    std::size_t getElementCount() const noexcept { return liveCount_; }
    bool contains(ModelElement const& element) const noexcept;

    // Thawed: a thawer of one of its freezers exists.
    bool isThawed() const noexcept { return thawCount_.load(std::memory_order_acquire) > 0; }
    // Frozen: a freezer exists and no thawer.
    bool isFrozen() const noexcept {
        return freezeCount_.load(std::memory_order_acquire) > 0 && !isThawed();
    }

    // Change tracking for what is kept beside the model and derived from element values (a data
    // layer's identifier index). Once started, the model lists, once each until taken, every
    // element whose stored single values change and every element that enters its table or comes
    // back to it (a rollback); the count grows with each newly listed element, so a taker sees at
    // a glance whether there is news.
    void startTrackingChanges() noexcept { tracking_ = true; }
    std::uint64_t getChangeCount() const noexcept {
        return changeCount_.load(std::memory_order_acquire);
    }
    // Moves the listed elements into out. lastTake is the taker's mark of its previous take (0
    // before the first) and is updated; false means the taker must start over from the whole
    // table: another taker took in between, or the list was dropped for outgrowing the model.
    bool takeChanges(std::uint64_t& lastTake, std::vector<ModelElement>& out);

    // Test hook: the next commit of an outermost transaction of this model
    // answers result (and, unless it is 1, rolls back).
    void setNextCommitResult(int result) noexcept { nextCommitResult_ = result; }

    void addReference() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
    void releaseReference() const noexcept {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

private:
    friend class Model;
    friend class Transaction;
    friend struct detail::ElementAccess;
    explicit ModelImpl(boost::uuids::uuid const& id);

    mutable std::atomic<std::uint32_t> refs_{0};
    // One table entry per element in creation (sequence) order. A destroyed
    // element leaves an empty entry that keeps its sequence, so that rollback
    // refills it in place; empty entries are dropped once no transaction is
    // open and they outnumber the live ones.
    struct TableEntry {
        std::uint64_t sequence;
        ModelElement element;
    };

    boost::uuids::uuid id_;
    std::vector<TableEntry> table_;
    std::size_t liveCount_ = 0;
    std::uint64_t compactions_ = 0;
    std::vector<Transaction*> transactions_;
    std::uint64_t nextTransactionId_ = 1;
    std::uint64_t structureVersion_ = 0;
    bool replaying_ = false;
    std::optional<int> nextCommitResult_;
    bool tracking_ = false;
    bool changesDropped_ = false;
    std::vector<ModelElement> changed_;
    std::uint64_t takes_ = 0;
    std::atomic<std::uint64_t> changeCount_{0};
    std::atomic<int> freezeCount_{0};
    std::atomic<int> thawCount_{0};
};

inline void intrusive_ptr_add_ref(ModelImpl const* impl) noexcept {
    impl->addReference();
}
inline void intrusive_ptr_release(ModelImpl const* impl) noexcept {
    impl->releaseReference();
}

}  // namespace ormel
