/*
 * Keeps uploaded files on disk as randomly named blobs under root/blobs, with index.json mapping
 * each (folder, name) key to its blob, original name, size and save time. The free functions check
 * and tidy the folder and names a caller sends before they are used as keys, and blob paths are
 * built only from the generated blob name. The constructor loads the index into m_entries. put,
 * get and remove then work on that map under m_mutex; each change rewrites the whole index before
 * a replaced or removed blob is deleted.
 */
#include "file_store.h"

#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace pomini::devservices {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Folder keys over 400 bytes are refused by normaliseFolder; names over 200 bytes are refused by
// isValidName and cut by cleanOriginalName.
constexpr std::size_t kMaxFolderBytes = 400;
constexpr std::size_t kMaxNameBytes = 200;

// Only bytes below 0x20 and DEL count, so bytes of 0x80 and above pass and UTF-8 text is kept.
bool hasControl(std::string_view s) {
    for (unsigned char c : s) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

// Returns 2*bytes lowercase hex digits, so put's 16 bytes give a 32-character blob name that
// isValidName accepts; throws when OpenSSL cannot supply the bytes.
std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("no random bytes");
    }
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Local time as "YYYY-MM-DD HH:MM:SS", 19 characters plus the terminator, which fits the 32-byte
// buffer.
std::string nowText() {
    const auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Writes `text` to `path` through a temporary file and a rename, so a crash
// leaves either the old or the new file, never half of one.
void writeWhole(const fs::path& path, std::string_view text) {
    // The temporary file sits beside the target, so the rename stays inside one directory and
    // replaces the target in a single step.
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        // Checked after the flush, so a failed write throws before the rename could replace the
        // existing file.
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

}  // namespace

std::optional<std::string> normaliseFolder(std::string_view folder) {
    if (folder.size() > kMaxFolderBytes || hasControl(folder) ||
        folder.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string out;
    std::size_t start = 0;
    // The <= lets the text after the last slash be visited once; for "a//b/" the parts are "a",
    // "", "b", "", and the empty ones are skipped, giving "a/b".
    while (start <= folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string_view::npos) end = folder.size();
        const std::string_view part = folder.substr(start, end - start);
        // A dot part anywhere refuses the whole folder instead of being resolved against the parts
        // before it.
        if (part == "." || part == "..") return std::nullopt;
        if (!part.empty()) {
            if (!out.empty()) out.push_back('/');
            out.append(part);
        }
        start = end + 1;
    }
    // Input made only of slashes, such as "//", leaves nothing and is refused.
    if (out.empty()) return std::nullopt;
    return out;
}

bool isValidName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameBytes && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos && !hasControl(name);
}

std::string cleanOriginalName(std::string_view name) {
    // Keeps only the text after the last slash or backslash, so "C:\docs\a.pdf" becomes "a.pdf".
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::string out;
    for (unsigned char c : name) {
        if (c >= 0x20 && c != 0x7f) out.push_back(static_cast<char>(c));
    }
    if (out.size() > kMaxNameBytes) {
        std::size_t cut = kMaxNameBytes;
        // Back up to the first byte of a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    const auto first = out.find_first_not_of(' ');
    // Empty text, or text made only of spaces once control bytes are removed, becomes "file".
    if (first == std::string::npos) return "file";
    out.erase(0, first);
    // A non-space byte exists here, so find_last_not_of cannot return npos.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

// The blobs folder is created first so put can write its first blob; a store with no index yet
// starts empty.
FileStore::FileStore(fs::path root) : m_root(std::move(root)) {
    fs::create_directories(m_root / "blobs");
    load();
}

fs::path FileStore::blobPath(const std::string& blob) const { return m_root / "blobs" / blob; }

void FileStore::load() {
    const fs::path index = m_root / "index.json";
    // json::parse throws on broken JSON, and at() throws when entries, blob, folder, name or orig
    // is missing, so a damaged index makes the constructor throw; size and time fall back to 0 and
    // "".
    if (!fs::exists(index)) return;
    std::ifstream in(index, std::ios::binary);
    const json doc = json::parse(in);
    for (const auto& e : doc.at("entries")) {
        const std::string blob = e.at("blob").get<std::string>();
        // Index entries are ours, but a hand-edited index must not point outside.
        if (!isValidName(blob)) continue;
        // When the index holds the same key twice, the later entry wins.
        m_entries[{e.at("folder").get<std::string>(), e.at("name").get<std::string>()}] =
            Entry{blob, e.at("orig").get<std::string>(), e.value("size", std::uintmax_t{0}),
                  e.value("time", std::string())};
    }
}

// Reads m_entries without locking; put and remove call it while holding m_mutex.
void FileStore::saveIndex() const {
    json entries = json::array();
    for (const auto& [key, e] : m_entries) {
        entries.push_back({{"folder", key.first},
                           {"name", key.second},
                           {"blob", e.blob},
                           {"orig", e.originalName},
                           {"size", e.size},
                           {"time", e.savedAt}});
    }
    writeWhole(m_root / "index.json", json{{"entries", entries}}.dump(1));
}

void FileStore::put(const std::string& folder, const std::string& name,
                    const std::string& originalName, std::string_view content) {
    // The blob is written before the lock is taken, so a large upload does not hold up other
    // calls, and the new blob is on disk before the index names it.
    const std::string blob = randomHex(16);
    writeWhole(blobPath(blob), content);
    std::lock_guard lock(m_mutex);
    std::string old;
    auto it = m_entries.find({folder, name});
    if (it != m_entries.end()) old = it->second.blob;
    m_entries[{folder, name}] = Entry{blob, originalName, content.size(), nowText()};
    // The index is saved before the old blob is deleted, so a crash in between leaves an
    // unreferenced blob rather than an entry whose blob is gone.
    saveIndex();
    if (!old.empty()) {
        std::error_code ec;
        // A failed delete is ignored through the error_code; the entry already points at the new
        // blob.
        fs::remove(blobPath(old), ec);
    }
}

std::optional<FileStore::File> FileStore::get(const std::string& folder,
                                              const std::string& name) const {
    // Read under the lock: a replacing upload removes the old blob.
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find({folder, name});
    if (it == m_entries.end()) return std::nullopt;
    std::ifstream in(blobPath(it->second.blob), std::ios::binary);
    // A key whose blob file cannot be opened is answered like an unknown key.
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return File{it->second.originalName, std::move(bytes).str()};
}

bool FileStore::remove(const std::string& folder, const std::string& name) {
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find({folder, name});
    if (it == m_entries.end()) return false;
    const std::string blob = it->second.blob;
    m_entries.erase(it);
    // Same order as put: the index stops naming the blob before the file is removed.
    saveIndex();
    std::error_code ec;
    fs::remove(blobPath(blob), ec);
    return true;
}

}  // namespace pomini::devservices
