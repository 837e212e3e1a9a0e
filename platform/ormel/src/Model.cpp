/*
 * Keeps the elements of a model in a table sorted by a process-wide sequence number and makes
 * changes to them undoable. Open transactions form a stack; the innermost collects undo actions,
 * which rollback runs backwards and a nested commit passes to its parent. Removing an element only
 * empties its table entry, so that undo can refill it; empty entries are dropped once no
 * transaction is open. Beside this, the model counts freezers and thawers and lists changed
 * elements for those who poll it.
 */
#include <algorithm>

#include "Internal.hpp"

namespace ormel {

using detail::ElementAccess;

namespace {

// The sequence of the next element that enters any model.
std::atomic<std::uint64_t> nextSequence{1};

}  // namespace

// --- Model -----------------------------------------------------------------

Model Model::create(boost::uuids::uuid const& id, ModelConstellation const&,
                    WorkQueueFactory const& workQueueFactory) {
    if (workQueueFactory) {
        workQueueFactory();
    }
    return Model(new ModelImpl(id.is_nil() ? detail::newIdentifier() : id));
}

Model::Freezer Model::freeze() const {
    return Freezer(*this);
}

// Each freezer that holds a model accounts for one unit of the count, so several can overlap and
// the model is released by the last.
Model::Freezer::Freezer(Model model) : model_(std::move(model)) {
    model_.getImpl().freezeCount_.fetch_add(1, std::memory_order_acq_rel);
}

Model::Freezer::Freezer(Freezer&& other) noexcept : model_(std::move(other.model_)) {
    // Emptying the source keeps its destructor from lowering the count a second time; the unit now
    // belongs to this freezer.
    other.model_ = Model();
}

Model::Freezer& Model::Freezer::operator=(Freezer&& other) noexcept {
    if (this != &other) {
        // The freeze held so far is given up before the other's is taken over, whose unit passes
        // along without touching the count.
        if (model_) {
            model_.get()->freezeCount_.fetch_sub(1, std::memory_order_acq_rel);
        }
        model_ = std::move(other.model_);
        other.model_ = Model();
    }
    return *this;
}

Model::Freezer::~Freezer() {
    if (model_) {
        model_.get()->freezeCount_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

std::unique_ptr<Model::Thawer> Model::Freezer::thaw() const {
    if (!model_) {
        detail::raiseLogicError("Cannot thaw through a moved-from freezer.");
    }
    return std::unique_ptr<Thawer>(new Thawer(model_));
}

Model::Thawer::Thawer(Model model) : model_(std::move(model)) {
    model_.get()->thawCount_.fetch_add(1, std::memory_order_acq_rel);
}

// There is no test for an empty model here: a thawer is handed out through a unique_ptr, so the
// pointer moves and the thawer itself keeps its model.
Model::Thawer::~Thawer() {
    model_.get()->thawCount_.fetch_sub(1, std::memory_order_acq_rel);
}

// --- ModelImpl -------------------------------------------------------------

ModelImpl::ModelImpl(boost::uuids::uuid const& id) : id_(id) {}

ModelImpl::~ModelImpl() {
    // Break every link first, so that elements kept by cycles are freed and
    // elements kept by outside handles no longer point here.
    for (auto const& entry : table_) {
        if (!entry.element) {
            continue;
        }
        auto& e = *entry.element.get();
        for (auto& slot : ElementAccess::slots(e)) {
            slot = ModelElementImpl::Slot();
        }
        for (auto& c : ElementAccess::collections(e)) {
            if (auto* refs = dynamic_cast<ReferenceCollection*>(c.get())) {
                ElementAccess::dropItems(*refs);
            }
        }
        ElementAccess::leaveModel(e);
    }
    // The table's handles keep the elements alive through both loops; clearing the table comes
    // last, when no links between them are left to follow.
    for (auto const& entry : table_) {
        if (entry.element) {
            ElementAccess::detachFromModel(*entry.element.get());
        }
    }
    table_.clear();
}

// The caller owns the transaction, while the model keeps a plain pointer to it. That pointer is
// removed by close(), at the latest from the destructor.
std::unique_ptr<Transaction> ModelImpl::beginTransaction(bool) {
    std::unique_ptr<Transaction> t(new Transaction(Model(this), nextTransactionId_++));
    transactions_.push_back(t.get());
    return t;
}

std::vector<ModelElement> ModelImpl::getTopLevelElements() const {
    std::vector<ModelElement> result;
    for (auto const& entry : table_) {
        if (entry.element && ElementAccess::container(*entry.element.get()) == nullptr) {
            result.push_back(entry.element);
        }
    }
    return result;
}

std::vector<ModelElement> ModelImpl::getAllElements() const {
    std::vector<ModelElement> result;
    result.reserve(liveCount_);
    for (auto const& entry : table_) {
        if (entry.element) {
            result.push_back(entry.element);
        }
    }
    return result;
}

// The callback may change values but not create or destroy elements. This is checked after each
// call, before its result is looked at, so returning false does not hide a violation.
void ModelImpl::forEachElement(std::function<bool(ModelElement const&)> const& f) const {
    auto const version = structureVersion_;
    for (std::size_t i = 0; i < table_.size(); ++i) {
        if (!table_[i].element) {
            continue;
        }
        auto const sequence = table_[i].sequence;
        auto const compactions = compactions_;
        bool const goOn = f(table_[i].element);
        if (structureVersion_ != version) {
            detail::raiseLogicError("Elements were created or destroyed during forEachElement.");
        }
        if (!goOn) {
            return;
        }
        // With sequences 3 and 5 empty and 8 and 9 live, the visit of 8 has i = 2. Compaction
        // leaves 8 and 9; the search ends at index 1, i becomes 0, and the loop's increment leads
        // on to 9.
        if (compactions_ != compactions) {
            // A transaction f committed dropped empty entries: find our place.
            auto it = std::upper_bound(
                table_.begin(), table_.end(), sequence,
                [](std::uint64_t s, TableEntry const& entry) { return s < entry.sequence; });
            i = static_cast<std::size_t>(it - table_.begin()) - 1;
        }
    }
}

// lastTake is the caller's token from its previous take. If someone else took in between, or the
// list was dropped, out stays untouched and false tells the caller to look at the whole model.
// With takes_ at 5, a caller holding 5 gets the list and the token 6; another still holding 5 then
// gets false and 7.
bool ModelImpl::takeChanges(std::uint64_t& lastTake, std::vector<ModelElement>& out) {
    bool const complete = lastTake == takes_ && !changesDropped_;
    for (auto const& element : changed_) {
        element.get()->listed_ = false;
    }
    if (complete) {
        out.insert(out.end(), std::make_move_iterator(changed_.begin()),
                   std::make_move_iterator(changed_.end()));
    }
    changed_.clear();
    changesDropped_ = false;
    lastTake = ++takes_;
    return complete;
}

bool ModelImpl::contains(ModelElement const& element) const noexcept {
    return element && ElementAccess::model(*element.get()) == this;
}

// --- Transaction -----------------------------------------------------------

Transaction::Transaction(Model model, std::uint64_t id) noexcept
    : model_(std::move(model)),
      id_(id),
      firstSequence_(nextSequence.load(std::memory_order_relaxed)) {}

// After a commit this does nothing, as rollback returns at once for a closed transaction. One that
// is left without a commit is undone.
Transaction::~Transaction() {
    rollback();
}

void Transaction::close() noexcept {
    auto& open = model_.get()->transactions_;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    open_ = false;
    if (open.empty()) {
        ElementAccess::compactTable(*model_.get());
    }
}

int Transaction::commit(std::optional<std::u16string> const&) {
    if (!open_) {
        detail::raiseLogicError("The transaction is closed already.");
    }
    auto& m = *model_.get();
    // Only the innermost transaction may commit; otherwise its undo actions would be handed over
    // in the wrong order.
    if (m.transactions_.empty() || m.transactions_.back() != this) {
        detail::raiseLogicError("Transactions must end in the reverse order of their beginning.");
    }
    int result = 1;
    // A preset result applies to the outermost commit only and is used up by it. Anything but 1
    // means failure: the changes are rolled back and the value is returned.
    if (m.transactions_.size() == 1 && m.nextCommitResult_) {
        result = *m.nextCommitResult_;
        m.nextCommitResult_.reset();
    }
    if (result != 1) {
        rollback();
        return result;
    }
    // Closing first takes this transaction off the stack, so back() is now the parent. If the
    // parent recorded a, b and this one c, d, the parent ends with a, b, c, d and would undo d
    // first.
    close();
    if (!m.transactions_.empty()) {
        auto& outer = m.transactions_.back()->undo_;
        outer.insert(outer.end(), std::make_move_iterator(undo_.begin()),
                     std::make_move_iterator(undo_.end()));
    }
    undo_.clear();
    return 1;
}

void Transaction::rollback() {
    if (!open_) {
        return;
    }
    auto& m = *model_.get();
    bool const wasReplaying = m.replaying_;
    // While this is set, recording() returns null, so the changes made by undo actions are not
    // recorded as new ones.
    m.replaying_ = true;
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
        (*it)();
    }
    m.replaying_ = wasReplaying;
    undo_.clear();
    close();
}

// --- element bookkeeping ----------------------------------------------------

void ElementAccess::noteChangedSlow(ModelImpl& model, ModelElementImpl& e) {
    // A list nobody takes must not grow without bound: past twice the model it is dropped and
    // the next taker starts over.
    if (model.changed_.size() > 2 * model.liveCount_ + 1024) {
        // For a model of 100 live elements the limit is 1224 entries. The marks must go together
        // with the list, or these elements would still count as listed.
        for (auto const& element : model.changed_) {
            element.get()->listed_ = false;
        }
        model.changed_.clear();
        model.changesDropped_ = true;
    }
    // After a drop nothing is listed until the next takeChanges, though the change count below
    // keeps rising.
    if (!model.changesDropped_) {
        model.changed_.emplace_back(&e);
        e.listed_ = true;
    }
    // A separate load and store count correctly as long as one thread at a time changes the model;
    // the release order publishes the change to threads that read the count.
    model.changeCount_.store(model.changeCount_.load(std::memory_order_relaxed) + 1,
                             std::memory_order_release);
}

// Elements that entered after the transaction began need no record of their changes, since undoing
// their attach resets them whole. With firstSequence_ 40, changes to element 39 are recorded and
// those to 40 are not.
Transaction* ElementAccess::recordingFor(ModelElementImpl const& e) noexcept {
    auto* t = recording(e.model_);
    return t != nullptr && e.sequence_ < t->firstSequence_ ? t : nullptr;
}

void ElementAccess::resetToFirstState(ModelElementImpl& e) noexcept {
    for (auto& slot : e.slots_) {
        slot = ModelElementImpl::Slot();
    }
    for (auto& collection : e.collections_) {
        if (auto* references = dynamic_cast<ReferenceCollection*>(collection.get())) {
            references->dropItems();
        } else {
            // The function is noexcept, so an exception leaving it would end the process.
            try {
                collection->clear();
            } catch (...) {
                // Clearing values of an element that is not destroyed does not fail.
            }
        }
    }
    e.container_ = nullptr;
    e.containingProperty_ = nullptr;
}

Transaction* ElementAccess::recording(ModelImpl* model) noexcept {
    if (model == nullptr || model->replaying_ || model->transactions_.empty()) {
        return nullptr;
    }
    return model->transactions_.back();
}

void ElementAccess::detachFromModel(ModelElementImpl& e) noexcept {
    e.model_ = nullptr;
    e.destroyed_ = true;
    e.container_ = nullptr;
    e.containingProperty_ = nullptr;
}

void ElementAccess::attach(ModelImpl& model, ModelElement const& element) {
    auto& e = *element.get();
    // The new number is the highest so far, so appending keeps the table sorted, on which the
    // binary searches rely.
    e.sequence_ = nextSequence.fetch_add(1, std::memory_order_relaxed);
    model.table_.push_back({e.sequence_, element});
    e.model_ = &model;
    ++model.liveCount_;
    ++model.structureVersion_;
    noteChanged(e);
    if (auto* t = recording(&model)) {
        // The captured handle keeps the element alive until the undo action is dropped. The
        // element may have left the model already within the same transaction, hence the test
        // before it is taken out.
        record(*t, [m = Model(&model), element]() {
            auto& x = *element.get();
            if (x.model_ == m.get()) {
                leaveModel(x);
                (void)untable(*m.get(), x);
            }
            // Its own changes were not recorded.
            resetToFirstState(x);
            x.model_ = nullptr;
            x.destroyed_ = true;
            ++m.get()->structureVersion_;
        });
    }
}

namespace {

// The entry of sequence, or where it belongs.
template <class Table>
auto findEntry(Table& table, std::uint64_t sequence) {
    return std::lower_bound(table.begin(), table.end(), sequence,
                            [](auto const& entry, std::uint64_t s) { return entry.sequence < s; });
}

}  // namespace

// Leaves the entry with its sequence but without an element, and returns the handle so that the
// caller decides how long the element lives. An element not in the table yields an empty handle
// and changes no count.
ModelElement ElementAccess::untable(ModelImpl& model, ModelElementImpl const& element) noexcept {
    auto it = findEntry(model.table_, element.sequence_);
    if (it == model.table_.end() || it->element.get() != &element) {
        return ModelElement();
    }
    --model.liveCount_;
    return std::move(it->element);
}

// Refills the emptied entry if it is still there, or inserts a new one at its sorted place if
// compaction removed it. An element already present is not counted twice.
void ElementAccess::retable(ModelImpl& model, ModelElement const& element) {
    auto const sequence = element.get()->sequence_;
    auto it = findEntry(model.table_, sequence);
    if (it != model.table_.end() && it->sequence == sequence) {
        if (!it->element) {
            it->element = element;
            ++model.liveCount_;
        }
        return;
    }
    model.table_.insert(it, {sequence, element});
    ++model.liveCount_;
}

// Waits until empty entries are at least as many as live ones, so the cost is spread over many
// removals: 6 empty and 4 live compact, 3 empty and 7 live do not. The counter tells a running
// forEachElement that positions have shifted.
void ElementAccess::compactTable(ModelImpl& model) noexcept {
    auto const empty = model.table_.size() - model.liveCount_;
    if (!model.transactions_.empty() || empty == 0 || empty < model.liveCount_) {
        return;
    }
    std::erase_if(model.table_, [](auto const& entry) { return !entry.element; });
    ++model.compactions_;
}

}  // namespace ormel
