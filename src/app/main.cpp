#include <cstdio>

int main() {
    std::puts("menagerie");
    return 0;
}
