// libFuzzer target for the save-file reader: any input either fails with a reason or yields a tree
// that writes and reads back to the same tree.
#include <cstddef>
#include <cstdint>

#include "engine/serial/nrbf/Json.h"
#include "engine/serial/nrbf/Nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nrbf::ReadResult r = nrbf::Read(data, size);
    if (!r.root) {
        if (r.error.empty()) __builtin_trap();
        return 0;
    }
    nrbf::ReadResult again = nrbf::Read(nrbf::Write(*r.root));
    if (!again.root || !nrbf::DeepEqual(*r.root, *again.root)) __builtin_trap();
    (void)nrbf::ToJson(*r.root);
    return 0;
}
