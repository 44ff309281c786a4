#pragma once
// Attached files of the file server pages. A file is known by its folder key
// ("labor/M0001/2026") and saved name; its bytes live under a generated name,
// so nothing a caller sends ever becomes part of a path on disk.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pomini::devservices {

// "labor//M0001/2026/" → "labor/M0001/2026"; nullopt when a part is "." or "..",
// holds a backslash or a control character, or the whole is empty or too long.
std::optional<std::string> normaliseFolder(std::string_view folder);
// A saved name: one part, no separators, no control characters, not "." or "..".
bool isValidName(std::string_view name);
// The file's own name as sent by a browser: folders dropped, control characters
// removed, at most 200 bytes (cut on a character boundary); "file" when nothing is left.
std::string cleanOriginalName(std::string_view name);

class FileStore {
public:
    struct File {
        std::string originalName;
        std::string content;
    };

    // Opens (creating when missing) the store in `root` and reads its index.
    explicit FileStore(std::filesystem::path root);

    // Saves `content` under the key, replacing an earlier file of the same key.
    void put(const std::string& folder, const std::string& name, const std::string& originalName,
             std::string_view content);
    std::optional<File> get(const std::string& folder, const std::string& name) const;
    // False when no file has the key.
    bool remove(const std::string& folder, const std::string& name);

private:
    struct Entry {
        std::string blob;
        std::string originalName;
        std::uintmax_t size = 0;
        std::string savedAt;
    };
    using Key = std::pair<std::string, std::string>;

    void load();
    void saveIndex() const;
    std::filesystem::path blobPath(const std::string& blob) const;

    std::filesystem::path m_root;
    mutable std::mutex m_mutex;
    std::map<Key, Entry> m_entries;
};

}  // namespace pomini::devservices
