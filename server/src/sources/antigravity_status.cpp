/*
 * Reads the server's answer into ProviderUsage and builds the request that asks for it. Model
 * entries are first parsed into ModelQuota values, which then feed two outputs: one quota per
 * catalog pool, taken from its most used model, and one extra window per model. Both go through
 * settle() with the same `now`, so a reset that has passed is treated alike in each. An answer
 * without one readable model quota gives nullopt rather than an empty usage.
 */
#include "sources/antigravity_status.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "snapshot/quota_catalog.h"

namespace sorvane {
namespace {

using nlohmann::json;

enum class Pool { claude, gemini, other };

struct ModelQuota {
  std::string label;
  Pool pool = Pool::other;
  // A fraction from 0 to 1, not a percentage; used_pct() converts it.
  double remaining = 1;
  std::optional<Instant> resets_at;
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Pool pool_of(const std::string& name) {
  const std::string text = lower(name);
  // The order matters for a text naming both families: "gemini" is tested first and wins.
  if (text.find("gemini") != std::string::npos) return Pool::gemini;
  // The second pool holds Claude and the GPT models Antigravity offers beside it.
  if (text.find("claude") != std::string::npos || text.find("gpt") != std::string::npos) return Pool::claude;
  return Pool::other;
}

// A text member, or "" when absent or of another type (peers are not trusted).
std::string text_member(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::optional<Instant> reset_time(const json& quota) {
  const auto found = quota.find("resetTime");
  if (found == quota.end()) return std::nullopt;
  if (found->is_string()) return parse_instant(found->get<std::string>());
  if (found->is_number()) return instant_from_unix(found->get<double>());
  return std::nullopt;
}

std::optional<ModelQuota> model_quota(const json& config) {
  if (!config.is_object()) return std::nullopt;
  const auto quota = config.find("quotaInfo");
  if (quota == config.end() || !quota->is_object()) return std::nullopt;
  ModelQuota out;
  out.label = text_member(config, "label");
  std::string model;
  if (const auto alias = config.find("modelOrAlias"); alias != config.end() && alias->is_object())
    model = text_member(*alias, "model");
  // Label and model name are searched as one text, so a model whose label names no family can
  // still be placed by the other.
  out.pool = pool_of(out.label + " " + model);
  // Protobuf's JSON leaves zero values out: a quota without a fraction has none left.
  const auto fraction = quota->find("remainingFraction");
  out.remaining = fraction != quota->end() && fraction->is_number()
                      ? std::clamp(fraction->get<double>(), 0.0, 1.0)
                      : 0.0;
  // std::clamp lets NaN through; it ends here as nothing left.
  if (!std::isfinite(out.remaining)) out.remaining = 0;
  out.resets_at = reset_time(*quota);
  return out;
}

// With 0.25 remaining this gives 75.
double used_pct(const ModelQuota& quota) { return (1 - quota.remaining) * 100; }

}  // namespace

std::optional<ProviderUsage> antigravity_usage(const json& answer, Instant now) {
  static const json::json_pointer kConfigs("/userStatus/cascadeModelConfigData/clientModelConfigs");
  static const json::json_pointer kCredits("/userStatus/planStatus/availablePromptCredits");
  // contains() has to come before at(), which throws when the path is missing.
  if (!answer.is_object() || !answer.contains(kConfigs) || !answer.at(kConfigs).is_array())
    return std::nullopt;
  const json& configs = answer.at(kConfigs);

  std::vector<ModelQuota> quotas;
  for (const auto& config : configs)
    if (auto quota = model_quota(config)) quotas.push_back(std::move(*quota));
  if (quotas.empty()) return std::nullopt;

  auto most_used = [&](Pool pool) -> std::optional<ModelQuota> {
    std::optional<ModelQuota> best;
    for (const auto& quota : quotas) {
      if (quota.pool != pool) continue;
      // The least remaining wins: models at 0.6 and 0.2 make the pool 80 percent used, with the
      // second one's reset time. A tie keeps the earlier model.
      if (!best || quota.remaining < best->remaining) best = quota;
    }
    return best;
  };

  ProviderUsage usage;
  usage.available = true;
  // The catalog's pools, in its order; a pool's id is the name its models carry.
  for (const auto& pool : kKnownQuotas) {
    if (pool.provider != Provider::antigravity) continue;
    // The catalog id passes through the same pool_of() as the model names, so both meet in one
    // Pool value. A pool without models is left out instead of being shown as unused.
    const auto model = most_used(pool_of(std::string(pool.id)));
    if (!model) continue;
    usage.quotas.push_back(settle(Quota{std::string(pool.id), std::string(pool.label),
                                        used_pct(*model), model->resets_at, pool.window_minutes},
                                  now));
  }
  for (const auto& quota : quotas) {
    const Quota window = settle(Quota{{}, quota.label, used_pct(quota), quota.resets_at, {}}, now);
    // Shares are rounded to two decimals, so 33.3333 is written as 33.33, and an unknown reset
    // becomes empty text.
    usage.extra_rate_windows.push_back(
        {{"label", quota.label},
         {"rate_limit_pct", std::round(window.used_pct * 100) / 100},
         {"resetsAt", window.resets_at ? format_instant(*window.resets_at) : std::string()}});
  }
  // Credits are optional: when absent or not a number, ai_credits keeps its 0 and the quotas still
  // count.
  if (answer.contains(kCredits) && answer.at(kCredits).is_number())
    usage.ai_credits = answer.at(kCredits).get<double>();
  return usage;
}

json antigravity_status_request() {
  // The nested braces of name and value pairs become JSON objects: one "metadata" member holding
  // four texts.
  return {{"metadata",
           {{"ideName", "antigravity"},
            {"extensionName", "antigravity"},
            {"locale", "en"},
            {"ideVersion", "unknown"}}}};
}

}  // namespace sorvane
