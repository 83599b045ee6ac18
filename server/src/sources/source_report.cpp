/*
 * Builds the report for a provider without a source, shortens paths under the home folder and
 * writes a list of reports as JSON.
 */
#include "sources/source_report.h"

#include <nlohmann/json.hpp>

namespace sorvane {

SourceReport unconfigured_report(Provider provider) {
  return {provider, "No source", "", {"Not configured", false}};
}

std::string home_relative(const std::filesystem::path& path, const std::filesystem::path& home) {
  if (path.empty()) return {};
  const auto plain_home = home.lexically_normal();
  // With the root as home, every absolute path would otherwise begin with "~".
  if (home.empty() || !home.is_absolute() || plain_home == plain_home.root_path())
    return path.string();
  const auto rest = path.lexically_normal().lexically_relative(plain_home);
  // Compares whole path components: with home /home/u, /home/u/logs becomes "~/logs", while
  // /home/user2 gives "../user2" and is returned in full.
  if (rest.empty() || *rest.begin() == "..") return path.string();
  return rest == "." ? "~" : "~/" + rest.string();
}

std::string sources_json(const std::vector<SourceReport>& reports) {
  nlohmann::json list = nlohmann::json::array();
  for (const SourceReport& report : reports)
    list.push_back({{"provider", info(report.provider).key},
                    {"source", report.source},
                    {"where", report.where},
                    {"state", report.state.text},
                    {"ok", report.state.ok}});
  return nlohmann::json{{"sources", std::move(list)}}.dump();
}

}  // namespace sorvane
