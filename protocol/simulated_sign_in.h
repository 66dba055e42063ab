// The sign-in simulators' issuers and the public half of their test key. A server trusts these
// only when started with --trust-simulated-sign-in: anyone holding the tree can sign as them.
#pragma once

namespace knifecase::simulated_sign_in {

inline constexpr const char* GamesIssuer = "https://sign-in.simulated.knifecase.invalid/games";
inline constexpr const char* SocialIssuer = "https://sign-in.simulated.knifecase.invalid/social";
inline constexpr const char* GoogleIssuer = "https://sign-in.simulated.knifecase.invalid/google";
inline constexpr const char* Audience = "knifecase-simulated";

inline constexpr const char* PublicKeyPem = R"(-----BEGIN PUBLIC KEY-----
MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEA6Ln9R0rzVzS13bfs7aUi
ycRYvIRDaukQtkh3Ae6u1iq02aD9fVFo0h51gzdizqIzCphiU3XmBDb+oS4f+Ptt
jGIXQFeb+joSUHxGhhsAeOjHHHBkTvnjPY61zteXLDJC4pGPMbZDuAumjPvIA4cM
eKQczSilgMtU9n7WmNE38qsoKn5D06+ubn3y6xgLUtgsJNJYsXRKU7sd6oU8OXDs
HlLHRygXGq7UVvQX7gIft9WbItJlFX8n/G4ZT0/0qKhFotAmQaGE6qQiIb/QN5Vv
R0nUoCXzI5fkKWMYJvD6Hz9opHnTZ7ydJ5gYCrz6fuHy38CL+XqLy3bUyZBZuGqB
PwIDAQAB
-----END PUBLIC KEY-----
)";

} // namespace knifecase::simulated_sign_in
