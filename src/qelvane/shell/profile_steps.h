// Steps the profile menus share with the path and option menus: back up, retire and restore
// the profile definition, highlight picked entities, refresh the preview, and the questions
// whether to keep the enlargement and twist settings for a new profile.
#pragma once

#include "geometry/common_types.h"

// True when the definition's list exists and holds at least one item.
bool HasItems(const ProfileDef& def);
// Copies profile into backupProfile (creating its list on first use).
void BackupProfile();
// A new profile is taken: the current one, when it has items, becomes the previous one
// (items, reference point and mods); the current list is emptied. An empty profile leaves
// the previous one as it is.
void RetireProfile();
// A pick starts: the current profile is backed up and its list emptied for the picked
// entities; the previous profile is not touched until the pick is completed.
void StartProfilePick();
// The pick is completed with its reference point: the profile that was current before it
// becomes the previous one, when it had items.
void RetireBackup();
// A pick was cancelled: unhighlights the entity items and takes the backup back.
void RestoreProfile();
// Frees the backup list (the profile and path menus' display steps do this).
void FreeBackup();
// Highlights (on) or redraws normally (off) the entity at addr, when it can be read.
void HighlightAt(const lgl_addr& addr, bool on);
// Unhighlights every entity item of the current profile.
void UnhighlightProfile();
// Rebuilds the outlines without mods and redraws the preview, when the preview exists.
void RefreshPreview();
// The keep-settings questions asked after a new entity profile and after "Prev Profile".
void AskKeepSettings();
