#pragma once
// A temporary folder holding a server's configuration, its files and its state.
#include <memory>
#include <nlohmann/json.hpp>

#include "support/server_process.h"
#include "support/temp_dir.h"

namespace sorvane::testing {

inline nlohmann::json snapshot_with(double claude_pct, double codex_pct = 0, double extra = 0) {
  return {
      {"claude", {{"rate_limit_pct", claude_pct}, {"rate_limit_pct_secondary", 5}}},
      {"codex", {{"rate_limit_pct", codex_pct}, {"reset_credits", nullptr}}},
      {"antigravity", {{"rate_limit_pct", extra}, {"rate_limit_pct_secondary", 0}}},
  };
}

class ServerFixture {
 public:
  // `config` gets "port": 0 unless it names one.
  explicit ServerFixture(nlohmann::json config, const Environment& env = {}) {
    if (!config.contains("port")) config["port"] = 0;
    config_path_ = dir_ / "config" / "sorvane.json";
    write_file(config_path_, config.dump(2));
    server_ = std::make_unique<ServerProcess>(config_path_, dir_.path(), env);
  }
  std::uint16_t port() const { return server_->port(); }
  const TempDir& dir() const { return dir_; }
  ServerProcess& server() { return *server_; }

 private:
  TempDir dir_;
  std::filesystem::path config_path_;
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace sorvane::testing
