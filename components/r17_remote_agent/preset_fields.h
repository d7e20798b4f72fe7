// The keys of an agent preset file, shared by the package builder that writes it and the agent
// that applies it.
#pragma once

namespace r17_remote_agent::preset_fields {

inline constexpr char ORGANIZATION[] = "organization";
inline constexpr char RELAY_HOST[] = "relay_host";
inline constexpr char RELAY_PORT[] = "relay_port";
inline constexpr char LISTEN_PORT[] = "listen_port";
inline constexpr char UNATTENDED_VERIFIER[] = "unattended_verifier";
inline constexpr char CONTROLLER_KEY[] = "controller_pubkey_b64";
inline constexpr char RESTRICT_TO_CONTROLLER[] = "restrict_to_controller_key";

/// Longest organisation or host name a preset may carry.
inline constexpr int MAX_TEXT_CHARS = 200;
/// A preset is small; anything larger is not one of ours.
inline constexpr long long MAX_PRESET_BYTES = 64 * 1024;

} // namespace r17_remote_agent::preset_fields
