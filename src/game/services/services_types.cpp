#include "game/services/services_types.h"

#include "assets/type_registry.h"
#include "game/services/analytics.h"
#include "game/services/ov_data_manager.h"
#include "game/services/ov_manager.h"

namespace menagerie {

void RegisterServicesTypes(eng::TypeRegistry& reg) {
    reg.Component<OVManager>("OVManager").Base<OVBehaviour>();
    reg.Component<OVDataManager>("OVDataManager").Base<ADataManager>();
    reg.Component<AnalyticsManager>("AnalyticsManager").Base<OVBehaviour>().Field("enabled", &AnalyticsManager::enabled);
    reg.Component<MmpManager>("MmpManager").Base<OVBehaviour>();
}

}  // namespace menagerie
