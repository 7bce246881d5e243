// The golden station files of core/tests/golden, whose README describes every
// byte: the hole directory "hole/" and the faulty variants "faulty/", each
// named after the hole's file it stands for ("2-cut-record.realtim" for
// "2.realtim").
#pragma once

#include "TestDir.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// The path of `rel` below core/tests/golden ("hole/1.tim").
std::string GoldenPath(std::string_view rel);
// The bytes of that file.
std::string GoldenBytes(std::string_view rel);

// A copy of the golden hole as dir's "hole/", with each faulty variant given
// (its name in faulty/) put in place of the file it stands for; returns the
// copy's directory ("…/hole/"). Readers that write (a journal rebuilt, a
// parameter saved) never touch the committed files.
std::string CopyGoldenHole(const TTestDir& dir, std::initializer_list<std::string_view> faulty = {});
