// SPDX-License-Identifier: GPL-3.0-or-later
// A saved result's groups are proven copies only as long as nobody else wrote them: each
// result is sealed with a key that only this user's Tavinor knows (kept beside the
// settings, readable by the user alone), and a result whose seal does not match, made by
// another program or person or changed since, is not taken for proof.
#pragma once

#include "engine/SavedResult.h"

#include <string>
#include <string_view>

// The seal of the result's groups and members' identities; empty when the key can
// neither be read nor made.
std::string SealOf(const SavedResult& result);
bool SealMatches(const SavedResult& result, std::string_view seal);

// Where the key is kept.
std::string SealKeyPath();
