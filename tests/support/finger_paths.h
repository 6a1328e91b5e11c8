// The deliberate finger paths of tests/e2e/finger_paths.txt (written by
// tests/e2e/touch_paths.py --write), read from the repository root, where the
// tests run: each a press on the arrow of the shown slider, then its
// motions, then the release.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace finger_paths {

// A motion ms after the press (or, in a test's own case, after the motion
// before), by dx and dy.
struct Motion {
    int ms, dx, dy;
};

struct FingerPath {
    std::string label;
    std::vector<Motion> motions;
};

inline std::vector<FingerPath> ReadFingerPaths() {
    std::ifstream in("tests/e2e/finger_paths.txt");
    std::vector<FingerPath> paths;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("path ", 0) == 0) {
            paths.push_back({line.substr(5), {}});
        } else if (line.rfind("motion ", 0) == 0 && !paths.empty()) {
            std::istringstream fields(line.substr(7));
            Motion m{};
            fields >> m.ms >> m.dx >> m.dy;
            paths.back().motions.push_back(m);
        }
    }
    return paths;
}

}  // namespace finger_paths
