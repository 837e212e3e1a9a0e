#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ormel/Model.hpp"

namespace ormel {

// One open change of a model, from Model::Impl::beginTransaction. Destroyed
// without commit, it rolls back every change made since it began: created
// elements vanish, destroyed ones come back with their identity, property
// values and collection contents are restored. Transactions nest; they end
// in the reverse order of their beginning.
class Transaction {
public:
    ~Transaction();
    Transaction(Transaction const&) = delete;
    Transaction& operator=(Transaction const&) = delete;

    // 1: applied. Any other result (only through the model's test hook) means
    // not applied, and the changes are rolled back. The description is kept
    // for nobody.
    int commit(std::optional<std::u16string> const& description = std::nullopt);
    // Undoes the changes now; the transaction is closed afterwards.
    void rollback();
    bool isOpen() const noexcept { return open_; }

private:
    friend class ModelImpl;
    friend struct detail::ElementAccess;
    Transaction(Model model, std::uint64_t id) noexcept;
    void close() noexcept;

    Model model_;
    std::uint64_t id_;
    // The sequence of the first element that may enter the model during the transaction.
    std::uint64_t firstSequence_;
    bool open_ = true;
    std::vector<std::function<void()>> undo_;
};

}  // namespace ormel
