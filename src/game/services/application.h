// The application's own name and version, as the services layer shows them.
#pragma once

namespace menagerie {

struct Application {
    static constexpr const char* productName = "Menagerie";
    static constexpr const char* version = "0.1.0";
};

}  // namespace menagerie
