// pomini-tool publish: the publisher's key pair and the detached signatures
// that let clients run a published program.
//   publish key <private.pem> <public.pem>   a new EC P-256 pair; the private
//                                            file readable by its owner only
//   publish sign <private.pem> FILE...       writes FILE.sig beside each file
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "tool_common.h"
#include "tool_options.h"
#include "upgrader/signature.h"

namespace pomini::tool {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes, bool ownerOnly) {
    if (ownerOnly) {
        // Created owner-only before the key is written into it.
        std::ofstream touch(path, std::ios::binary | std::ios::trunc);
        if (!touch) throw UsageError("cannot write " + path);
        touch.close();
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw UsageError("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw UsageError("cannot write " + path);
}

}  // namespace

int runPublish(const Args& args, std::istream&, std::ostream& out) {
    const Options o = parseOptions(args, 0, {});
    const Args& words = o.positional;
    if (words.size() == 3 && words[0] == "key") {
        const upgrade::KeyPair pair = upgrade::makeKeyPair();
        writeFile(words[1], pair.privatePem, true);
        writeFile(words[2], pair.publicPem, false);
        out << "private key " << words[1] << ", public key " << words[2] << '\n';
        return 0;
    }
    if (words.size() >= 3 && words[0] == "sign") {
        const std::string key = readFile(words[1]);
        for (size_t i = 2; i < words.size(); ++i) {
            writeFile(words[i] + ".sig", upgrade::sign(readFile(words[i]), key), false);
            out << "signed " << words[i] << '\n';
        }
        return 0;
    }
    throw usageError(usage::kPublish);
}

}  // namespace pomini::tool
