#include "program_state.h"

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The load address of the main program (a position-independent executable
// is placed anywhere): the first object dl_iterate_phdr reports.
uintptr_t ExecutableBase() {
    uintptr_t base = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            *static_cast<uintptr_t*>(out) = info->dlpi_addr;
            return 1;  // the first object is the executable
        },
        &base);
    return base;
}

template <typename T>
bool ReadAt(const std::vector<char>& file, uint64_t offset, T& out) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

// The program's own ELF class: 32-bit on the phone's ARM, 64-bit on the host.
constexpr unsigned char kOwnElfClass = sizeof(ElfW(Addr)) == 8 ? ELFCLASS64 : ELFCLASS32;

// Symbol name -> value (link-time address) for the names wanted, from the
// executable's full symbol table (.symtab), read in the program's own ELF
// class.
std::map<std::string, uint64_t> LookUpSymbols(const std::vector<std::string>& wanted) {
    std::map<std::string, uint64_t> found;
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ElfW(Ehdr) header;
    if (!ReadAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != kOwnElfClass)
        return found;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        ElfW(Shdr) symbols;
        if (!ReadAt(file, header.e_shoff + uint64_t(i) * header.e_shentsize, symbols)) break;
        if (symbols.sh_type != SHT_SYMTAB || symbols.sh_entsize == 0) continue;
        ElfW(Shdr) names;
        if (!ReadAt(file, header.e_shoff + uint64_t(symbols.sh_link) * header.e_shentsize, names))
            break;
        for (uint64_t at = 0; at + sizeof(ElfW(Sym)) <= symbols.sh_size; at += symbols.sh_entsize) {
            ElfW(Sym) symbol;
            if (!ReadAt(file, symbols.sh_offset + at, symbol)) break;
            if (symbol.st_name >= names.sh_size) continue;
            const char* name = file.data() + names.sh_offset + symbol.st_name;
            const size_t room = names.sh_size - symbol.st_name;
            for (const std::string& w : wanted) {
                if (w.size() < room && std::strcmp(name, w.c_str()) == 0)
                    found[w] = symbol.st_value;
            }
        }
    }
    return found;
}

}  // namespace

ProgramState FindProgramState(std::string& missing) {
    const std::vector<std::string> names = {"app",         "unlockSlider",  "infoPanel",
                                            "clockWidget", "_ZN2SK5stateE", "_ZN2SK8keyTableE"};
    const auto symbols = LookUpSymbols(names);
    const uintptr_t base = ExecutableBase();
    auto address = [&](const std::string& name) -> const void* {
        auto it = symbols.find(name);
        if (it == symbols.end()) {
            missing += " " + name;
            return nullptr;
        }
        // The symbol table gives offsets from the executable's load address.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        return reinterpret_cast<const void*>(base + it->second);
    };
    ProgramState state;
    state.app = static_cast<const LockScreenApp*>(address("app"));
    state.slider = static_cast<const UnlockSlider*>(address("unlockSlider"));
    state.info = static_cast<const InfoPanel*>(address("infoPanel"));
    state.clock = static_cast<const ClockWidget*>(address("clockWidget"));
    state.keyboard = static_cast<const SK::State*>(address("_ZN2SK5stateE"));
    state.keys = static_cast<const KeyTable*>(address("_ZN2SK8keyTableE"));
    return state;
}

bool FindProgramStateIn(const char* library, ProgramState& state) {
    std::string missing;
    state = FindProgramState(missing);
    if (missing.empty()) return true;
    // Not the program (a wrapper such as timeout, or a stripped binary): the
    // library stays out of the way and sends nothing.
    std::fprintf(stderr, "%s: inactive, not found in this program:%s\n", library, missing.c_str());
    return false;
}
