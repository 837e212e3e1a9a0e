#include <algorithm>

#include "Internal.hpp"

namespace ormel {

using detail::ElementAccess;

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

Model::Freezer::Freezer(Model model) : model_(std::move(model)) {
    model_.getImpl().freezeCount_.fetch_add(1, std::memory_order_acq_rel);
}

Model::Freezer::Freezer(Freezer&& other) noexcept : model_(std::move(other.model_)) {
    other.model_ = Model();
}

Model::Freezer& Model::Freezer::operator=(Freezer&& other) noexcept {
    if (this != &other) {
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

Model::Thawer::~Thawer() {
    model_.get()->thawCount_.fetch_sub(1, std::memory_order_acq_rel);
}

// --- ModelImpl -------------------------------------------------------------

ModelImpl::ModelImpl(boost::uuids::uuid const& id) : id_(id) {}

ModelImpl::~ModelImpl() {
    // Break every link first, so that elements kept by cycles are freed and
    // elements kept by outside handles no longer point here.
    for (auto const& element : elements_) {
        auto& e = *element.get();
        for (auto& slot : ElementAccess::slots(e)) {
            slot = ModelElementImpl::Slot();
        }
        for (auto& c : ElementAccess::collections(e)) {
            if (auto* refs = dynamic_cast<ReferenceCollection*>(c.get())) {
                ElementAccess::items(*refs).clear();
            }
        }
    }
    for (auto const& element : elements_) {
        ElementAccess::detachFromModel(*element.get());
    }
    elements_.clear();
}

std::unique_ptr<Transaction> ModelImpl::beginTransaction(bool) {
    std::unique_ptr<Transaction> t(new Transaction(Model(this), nextTransactionId_++));
    transactions_.push_back(t.get());
    return t;
}

std::vector<ModelElement> ModelImpl::getTopLevelElements() const {
    std::vector<ModelElement> result;
    for (auto const& element : elements_) {
        if (ElementAccess::container(*element.get()) == nullptr) {
            result.push_back(element);
        }
    }
    return result;
}

std::vector<ModelElement> ModelImpl::getAllElements() const {
    return elements_;
}

void ModelImpl::forEachElement(std::function<bool(ModelElement const&)> const& f) const {
    auto const version = structureVersion_;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        bool const goOn = f(elements_[i]);
        if (structureVersion_ != version) {
            detail::raiseLogicError("Elements were created or destroyed during forEachElement.");
        }
        if (!goOn) {
            return;
        }
    }
}

bool ModelImpl::contains(ModelElement const& element) const noexcept {
    return element && ElementAccess::model(*element.get()) == this;
}

// --- Transaction -----------------------------------------------------------

Transaction::Transaction(Model model, std::uint64_t id) noexcept
    : model_(std::move(model)), id_(id) {}

Transaction::~Transaction() {
    rollback();
}

void Transaction::close() noexcept {
    auto& open = model_.get()->transactions_;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    open_ = false;
}

int Transaction::commit(std::optional<std::u16string> const&) {
    if (!open_) {
        detail::raiseLogicError("The transaction is closed already.");
    }
    auto& m = *model_.get();
    if (m.transactions_.empty() || m.transactions_.back() != this) {
        detail::raiseLogicError("Transactions must end in the reverse order of their beginning.");
    }
    int result = 1;
    if (m.transactions_.size() == 1 && m.nextCommitResult_) {
        result = *m.nextCommitResult_;
        m.nextCommitResult_.reset();
    }
    if (result != 1) {
        rollback();
        return result;
    }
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
    m.replaying_ = true;
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
        (*it)();
    }
    m.replaying_ = wasReplaying;
    undo_.clear();
    close();
}

// --- element bookkeeping ----------------------------------------------------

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
    static std::atomic<std::uint64_t> sequence{1};
    e.sequence_ = sequence.fetch_add(1, std::memory_order_relaxed);
    e.model_ = &model;
    model.elements_.push_back(element);
    ++model.structureVersion_;
    if (auto* t = recording(&model)) {
        record(*t, [m = Model(&model), element]() {
            auto& table = m.get()->elements_;
            auto it = std::find(table.rbegin(), table.rend(), element);
            if (it != table.rend()) {
                table.erase(std::next(it).base());
            }
            auto& x = *element.get();
            x.model_ = nullptr;
            x.destroyed_ = true;
            ++m.get()->structureVersion_;
        });
    }
}

}  // namespace ormel
