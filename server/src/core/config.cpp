/*
 * Turns configuration text into a ServerConfig or a failed Result with a message. load_config
 * reads the file and supplies its folder, parse_config prepares and parses the text, and parse
 * checks the keys and fills in a config that starts from its defaults. The helpers report a bad
 * value by throwing Invalid, which parse_config catches. Relative paths are resolved against the
 * configuration file's folder, not the working directory.
 */
#include "core/config.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/file_read.h"
#include "core/json_text.h"
#include "core/log_text.h"
#include "http/http_rules.h"
#include "native/gobject_ptr.h"
#include "sources/source_kinds.h"

namespace sorvane {
namespace {

using nlohmann::json;

// Thrown only inside this file and turned into a failed Result at its edge.
struct Invalid {
  std::string message;
};

// Refusing unknown keys means that a misspelt \"prot\" is reported instead of quietly leaving the
// default port in place.
void only_keys(const json& object, const std::vector<std::string_view>& known,
               const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    if (std::find(known.begin(), known.end(), key) == known.end())
      throw Invalid{"unknown key \"" + single_line(key) + "\"" + where};
  }
}

std::chrono::milliseconds seconds_field(const json& object, const char* key, double min, double max,
                                        std::chrono::milliseconds fallback) {
  if (!object.contains(key)) return fallback;
  const json& value = object[key];
  // Both limits are allowed values. The finite test is needed because NaN would pass both
  // comparisons.
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < min ||
      value.get<double>() > max) {
    std::ostringstream text;
    text << "\"" << key << "\" must be a number of seconds from " << min << " to " << max;
    throw Invalid{text.str()};
  }
  // Rounded to the nearest millisecond: 0.01 becomes 10 ms and 1.0006 becomes 1001 ms.
  return std::chrono::milliseconds(std::llround(value.get<double>() * 1000));
}

// A missing key fails just like a wrong type, so callers with an optional key test for it first.
std::string string_field(const json& object, const char* key, const std::string& where) {
  if (!object.contains(key) || !object[key].is_string() || object[key].get<std::string>().empty())
    throw Invalid{"\"" + std::string(key) + "\" must be a non-empty text" + where};
  return object[key].get<std::string>();
}

// With the folder /etc/app, \"../media/a.mp4\" becomes /etc/media/a.mp4. The cleanup works on the
// text alone and does not consult the disk; an absolute path is returned as given.
std::filesystem::path resolve(const std::filesystem::path& dir, const std::string& path) {
  const std::filesystem::path given(path);
  return given.is_absolute() ? given : (dir / given).lexically_normal();
}

// Parsed as the HTTP client will parse it, so that the host checked here is the
// host the token goes to ("http://localhost:80@evil.example" is evil.example).
constexpr GUriFlags kHttpUriFlags =
    static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY |
                           G_URI_FLAGS_ENCODED_FRAGMENT | G_URI_FLAGS_SCHEME_NORMALIZE);

// The Claude token travels to this address, so it must be TLS or stay on this machine.
std::string api_base_field(const json& object, const std::string& where) {
  if (!object.contains("api_base")) return "https://api.anthropic.com";
  std::string base = string_field(object, "api_base", where);
  while (!base.empty() && base.back() == '/') base.pop_back();
  const support::GHandle<GUri, g_uri_unref> uri(g_uri_parse(base.c_str(), kHttpUriFlags, nullptr));
  if (!uri) throw Invalid{"\"api_base\" is not a valid address" + where};
  if (g_uri_get_userinfo(uri.get()) != nullptr)
    throw Invalid{"\"api_base\" must not name a user or password" + where};
  if (g_uri_get_query(uri.get()) != nullptr || g_uri_get_fragment(uri.get()) != nullptr)
    throw Invalid{"\"api_base\" must not have a query or fragment" + where};
  const std::string scheme = g_uri_get_scheme(uri.get());
  const char* host_text = g_uri_get_host(uri.get());
  const std::string host = host_text ? host_text : "";
  // GLib returns an IPv6 host without brackets, so \"::1\" is turned back into \"[::1]\" for the
  // loopback test.
  const bool ipv6 = host.find(':') != std::string::npos;
  const bool loopback = !host.empty() && is_loopback_host(ipv6 ? "[" + host + "]" : host);
  if (host.empty() || !(scheme == "https" || (scheme == "http" && loopback)))
    throw Invalid{"\"api_base\" must be an https:// address (or http:// on loopback)" + where};
  return base;
}

// Origins are compared as exact texts, so they must be given in their plain form.
std::string origin_text(const json& value) {
  if (!value.is_string()) throw Invalid{"\"allowed_origins\" must be a list of texts"};
  const std::string origin = value.get<std::string>();
  const auto scheme_end = origin.find("://");
  const bool plain = scheme_end != std::string::npos && scheme_end > 0 &&
                     origin.size() > scheme_end + 3 &&
                     origin.find('/', scheme_end + 3) == std::string::npos &&
                     std::none_of(origin.begin(), origin.end(), [](unsigned char c) {
                       return std::isspace(c) || std::isupper(c) || std::iscntrl(c);
                     });
  if (!plain)
    throw Invalid{"origin \"" + single_line(origin) + "\" is not of the form scheme://host[:port]"};
  return origin;
}

SourceConfig source_field(const json& entry, std::size_t index, const std::filesystem::path& dir) {
  const std::string where = " in sources[" + std::to_string(index) + "]";
  if (!entry.is_object()) throw Invalid{"sources[" + std::to_string(index) + "] is not an object"};
  const std::string type = string_field(entry, "type", where);
  // The kind is looked up before the keys are checked, because it decides which keys are allowed:
  // a \"path\" on a kind that takes none is reported as unknown.
  const SourceKindInfo* kind = kind_named(type);
  if (!kind) throw Invalid{"unknown source type \"" + single_line(type) + "\"" + where};

  // A minimum of zero marks a kind that does not poll, and poll_seconds is then refused.
  const bool polls = kind->min_poll.count() > 0;
  std::vector<std::string_view> keys{"type"};
  if (kind->takes_path) keys.push_back("path");
  if (kind->takes_api_base) keys.push_back("api_base");
  if (polls) keys.push_back("poll_seconds");
  only_keys(entry, keys, where);

  SourceConfig source;
  source.kind = kind->kind;
  if (kind->takes_path) source.path = resolve(dir, string_field(entry, "path", where));
  if (kind->takes_api_base) source.api_base = api_base_field(entry, where);
  // An absent poll_seconds gives zero, which ClaudeSource and CodexSource both replace with their
  // own default interval.
  if (polls)
    source.poll_interval = seconds_field(
        entry, "poll_seconds", std::chrono::duration<double>(kind->min_poll).count(), 3600, {});
  return source;
}

// Compares the records the sources feed, not their kinds, so two different kinds can clash as well
// as two of the same.
bool shares_provider(const SourceConfig& a, const SourceConfig& b) {
  for (Provider provider : providers_fed(a)) {
    const auto fed = providers_fed(b);
    if (std::find(fed.begin(), fed.end(), provider) != fed.end()) return true;
  }
  return false;
}

ServerConfig parse(const json& root, const std::filesystem::path& dir) {
  if (!root.is_object()) throw Invalid{"the configuration is not a JSON object"};
  only_keys(root,
            {"port", "push_interval_seconds", "keepalive_seconds", "allowed_origins", "video",
             "sources", "client_queue_bytes", "history", "history_retention_days"},
            "");
  ServerConfig config;
  if (root.contains("port")) {
    const json& port = root["port"];
    // The value must be written as an integer: 8080.0 is parsed as a float and refused.
    if (!port.is_number_integer() || port.get<long long>() < 0 || port.get<long long>() > 65535)
      throw Invalid{"\"port\" must be an integer from 0 to 65535"};
    config.port = static_cast<std::uint16_t>(port.get<long long>());
  }
  // The config's own default goes in as the fallback, so an absent key changes nothing.
  config.push_interval = seconds_field(root, "push_interval_seconds", 0.01, 3600, config.push_interval);
  config.keepalive_interval = seconds_field(root, "keepalive_seconds", 0.01, 3600, config.keepalive_interval);
  if (root.contains("allowed_origins")) {
    if (!root["allowed_origins"].is_array()) throw Invalid{"\"allowed_origins\" must be a list of texts"};
    for (const json& origin : root["allowed_origins"]) {
      std::string text = origin_text(origin);
      // Repeated origins are dropped without an error, and the first occurrence keeps its place.
      if (std::find(config.allowed_origins.begin(), config.allowed_origins.end(), text) ==
          config.allowed_origins.end())
        config.allowed_origins.push_back(std::move(text));
    }
  }
  if (root.contains("video")) config.video = resolve(dir, string_field(root, "video", ""));
  if (root.contains("client_queue_bytes")) {
    const json& bytes = root["client_queue_bytes"];
    if (!bytes.is_number_integer() || bytes.get<long long>() < 4096 ||
        bytes.get<long long>() > (1LL << 30))
      throw Invalid{"\"client_queue_bytes\" must be an integer from 4096 to 1073741824"};
    config.client_queue_bytes = static_cast<std::size_t>(bytes.get<long long>());
  }
  if (root.contains("history")) {
    const json& history = root["history"];
    // Null and false both switch history off. True matches neither branch and leaves the defaults,
    // a text sets the path, and another type such as a number fails in string_field.
    if (history.is_null() || history == false) {
      config.history_enabled = false;
    } else if (!history.is_boolean()) {
      config.history_path = resolve(dir, string_field(root, "history", " (a path, or false for none)"));
    }
  }
  if (root.contains("history_retention_days")) {
    const json& days = root["history_retention_days"];
    if (!days.is_number_integer() || days.get<long long>() < 1 || days.get<long long>() > 36500)
      throw Invalid{"\"history_retention_days\" must be an integer from 1 to 36500"};
    config.history_retention_days = static_cast<int>(days.get<long long>());
  }
  if (!root.contains("sources") || !root["sources"].is_array() || root["sources"].empty())
    throw Invalid{"\"sources\" must be a non-empty list"};
  for (std::size_t i = 0; i < root["sources"].size(); ++i) {
    SourceConfig source = source_field(root["sources"][i], i, dir);
    // Each new source is compared with those already accepted, so every pair is checked once and
    // the message names the earlier one first.
    for (const auto& earlier : config.sources) {
      if (shares_provider(earlier, source))
        throw Invalid{"sources \"" + std::string(source_kind_name(earlier.kind)) + "\" and \"" +
                      std::string(source_kind_name(source.kind)) + "\" both provide a record"};
    }
    config.sources.push_back(std::move(source));
  }
  return config;
}

}  // namespace

Result<ServerConfig> parse_config(std::string_view text, const std::filesystem::path& config_dir) {
  // Some editors start UTF-8 files with a byte-order mark; JSON has no room for one.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // substr shortens its range to fit, so a text of fewer than three bytes is simply unmarked.
  const bool marked = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  if (marked) text.remove_prefix(kByteOrderMark.size());
  // Depth is measured on the raw text, so that overly deep input is refused before a document is
  // built from it.
  if (json_nesting_depth(text, kMaxJsonDepth) > kMaxJsonDepth)
    return fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  const json root = parse_json(text);
  if (root.is_discarded()) return fail("not valid JSON");
  try {
    ServerConfig config = parse(root, config_dir);
    // Added only after parsing succeeds, since a failed Result carries no config to hold a
    // warning.
    if (marked) config.warnings.push_back("the file starts with a byte-order mark; it was ignored");
    return config;
  } catch (const Invalid& invalid) {
    // Every part quoted from the file was made single-line where it was quoted.
    return fail(single_line(invalid.message));
  }
}

Result<ServerConfig> load_config(const std::filesystem::path& file) {
  auto text = read_regular_file(file, kMaxConfigBytes);
  if (auto* error = std::get_if<FileReadError>(&text)) return fail(error->message);
  std::error_code ignored;
  // Made absolute first because a bare file name has an empty parent: started in /srv/app,
  // \"server.json\" gives the folder /srv/app.
  const auto absolute = std::filesystem::absolute(file, ignored).lexically_normal();
  return parse_config(std::get<std::string>(text), absolute.parent_path());
}

}  // namespace sorvane
