#include "backend/gtk/downloads.hpp"

#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "backend/gtk/boundary.hpp"
#include "backend/gtk/glib_user_data.hpp"
#include "backend/gtk/gtk_backend.hpp"
#include "core/download_names.hpp"
#include "platform/user_directories.hpp"

namespace tenon::gtk {
namespace {

// WebKit writes a download beside its destination under this suffix, replacing what is
// there and keeping that as a backup ("~"), and moves it into place at the end; on failure it
// deletes both its files.
constexpr std::string_view engine_partial_suffix = ".wkdownload";
constexpr std::string_view backup_suffix = "~";

// A file this download created, known by its identity so that nothing that replaced it
// is ever taken for it.
struct ClaimedFile {
    std::filesystem::path path;
    dev_t device = 0;
    ino_t inode = 0;
};

std::optional<ClaimedFile> claim_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!known) {
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return ClaimedFile{path, status.st_dev, status.st_ino};
}

// Removes the file only while it is still the one the download created.
void release_file(const ClaimedFile& file) {
    struct stat status {};
    if (::lstat(file.path.c_str(), &status) != 0) return;
    if (status.st_dev == file.device && status.st_ino == file.inode) ::unlink(file.path.c_str());
}

// What one download holds on to; a refused one never gets a file.
struct DownloadClaim {
    bool refused = false;
    std::optional<ClaimedFile> destination;
};

bool exists(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// The name, when neither it nor the engine's files beside it are there: the partial file must
// not exist at all, or the engine would move it aside over whatever has the backup's name.
bool claim_name(const std::filesystem::path& destination, DownloadClaim& claim) {
    const std::string partial = destination.string() + std::string(engine_partial_suffix);
    if (exists(partial) || exists(partial + std::string(backup_suffix))) return false;
    auto claimed = claim_file(destination);
    if (!claimed) return false;
    claim.destination = std::move(claimed);
    return true;
}

constexpr const char* claim_key = "tenon-download-claim";

DownloadClaim* claim_of(WebKitDownload* download) {
    return kept_on_object<DownloadClaim>(G_OBJECT(download), claim_key);
}

void on_failed(WebKitDownload* download, GError*, gpointer) {
    at_boundary([&] {
        // The engine removes what it wrote; what it never touched is still ours to remove.
        if (DownloadClaim* claim = claim_of(download)) {
            if (claim->destination) release_file(*claim->destination);
            claim->destination.reset();
        }
    });
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    at_boundary([&] {
        if (DownloadClaim* claim = claim_of(download); claim != nullptr && claim->refused) {
            webkit_download_cancel(download);
            return;
        }
        auto folder = platform::user_directory(platform::UserDirectory::downloads);
        if (folder) g_mkdir_with_parents(folder->c_str(), 0755);
        auto claim = std::make_unique<DownloadClaim>();
        std::optional<std::string> name;
        if (folder && std::filesystem::is_directory(*folder)) {
            name = claim_free_download_name(safe_download_name(suggested ? suggested : ""),
                                            [&](const std::string& candidate) {
                                                return claim_name(*folder / candidate, *claim);
                                            });
        }
        if (!name) {
            webkit_download_cancel(download);
            return;
        }
        const std::string destination = (*folder / *name).string();
        keep_on_object(G_OBJECT(download), claim_key, std::move(*claim));
        // The destination is the empty file just created for this download and nobody else:
        // the engine may replace that one, and only that one.
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, destination.c_str());
    });
    return TRUE;
}

std::optional<std::string> header(SoupMessageHeaders* headers, const char* name) {
    const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// What the engine set on the request; a page script can set none of these.
DownloadRequest request_of(WebKitDownload* download) {
    WebKitURIRequest* request = webkit_download_get_request(download);
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* uri = webkit_uri_request_get_uri(request);
    return DownloadRequest{uri != nullptr ? uri : "", header(headers, "Referer"), header(headers, "Sec-Fetch-Dest")};
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto& backend = user_data<GtkBackend>(data);
    at_boundary([&] {
        webkit_download_set_allow_overwrite(download, FALSE);
        g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
        g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
        WebKitWebView* view = webkit_download_get_web_view(download);
        const WindowEntry* entry = view != nullptr ? backend.find_window(view) : nullptr;
        if (entry == nullptr || !backend.host().download_allowed(entry->label, request_of(download))) {
            // Marked as well, so that no destination is ever claimed should the engine still ask.
            keep_on_object(G_OBJECT(download), claim_key, DownloadClaim{true, std::nullopt});
            webkit_download_cancel(download);
        }
    });
}

}  // namespace

void handle_downloads(WebKitWebContext* context, GtkBackend& backend) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &backend);
}

}  // namespace tenon::gtk
