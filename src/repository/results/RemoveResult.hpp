#pragma once

#include <optional>
#include <string>

#include "repository/results/Log.hpp"
#include "varnock/foundation/utils/Uuid.hpp"
#include "varnock/repository/DataSource.hpp"

namespace varnock::repository::internal {

// The outcome of a remove for one object: removed from the layer of the source (removed, source
// set), spared because others still use it (not removed, source set), or held by no layer (not
// removed, no source).
class RemoveResult : public Log::ILoggable {
public:
    RemoveResult(foundation::utils::Uuid const& uuid, DataSource source, bool removed);
    // Not found: no source, not removed.
    explicit RemoveResult(foundation::utils::Uuid const& uuid);
    ~RemoveResult() override = default;

    std::u16string getMessage() const override;
    // Equal Uuids, sources both empty or both set and equal, equal flags.
    bool isEqual(Log::ILoggable const& other) const override;

    foundation::utils::Uuid getUuid() const { return uuid; }
    std::optional<DataSource> getSource() const { return source; }
    bool isRemoved() const { return removed; }

private:
    foundation::utils::Uuid uuid;
    std::optional<DataSource> source;
    bool removed;
};

}  // namespace varnock::repository::internal
