/*
 * Checks that CScriptedInteraction answers each prompt from its queued answers, folders and escape
 * count. When a queue is empty it falls back to a default, and it records every call with its
 * caption and detail for later lookup.
 */
#include <gtest/gtest.h>

#include "common/UserInteraction.h"

using namespace common;

TEST(ScriptedInteraction, AnswersFromQueueThenDefaultButton) {
    CScriptedInteraction ui;
    ui.answers.push_back(EAnswer::No);
    EXPECT_EQ(ui.Message("Continue?", "Question", EButtons::YesNo, EIcon::Question), EAnswer::No);
    // With the queue empty, a Yes/No box answers Yes until defaultAnswer is changed.
    EXPECT_EQ(ui.Message("Again?", "Question", EButtons::YesNo, EIcon::Question), EAnswer::Yes);
    ui.defaultAnswer = EAnswer::Cancel;
    EXPECT_EQ(ui.Message("x", "y", EButtons::OkCancel, EIcon::None), EAnswer::Cancel);
    ASSERT_EQ(ui.MessageTexts().size(), 3u);
    EXPECT_EQ(ui.records[0].caption, "Question");
}

TEST(ScriptedInteraction, DialogsCancelWhenNothingIsQueued) {
    CScriptedInteraction ui;
    EXPECT_EQ(ui.ChooseFolder("Select a script directory", "/start"), "");
    ui.folders.push_back("/scripts");
    EXPECT_EQ(ui.ChooseFolder("Select a script directory", "/start"), "/scripts");
    EXPECT_FALSE(ui.AskText("Password", "Enter", "", true).has_value());
    ASSERT_NE(ui.Last(EInteraction::AskText), nullptr);
    // A masked text prompt is recorded with the detail masked, while a folder prompt records its
    // start folder.
    EXPECT_EQ(ui.Last(EInteraction::AskText)->detail, "masked");
    EXPECT_EQ(ui.Last(EInteraction::Folder)->detail, "/start");
}

TEST(ScriptedInteraction, EscapeAfterPolls) {
    CScriptedInteraction ui;
    ui.escapeAfterPolls = 2;
    EXPECT_FALSE(ui.EscapePressed());
    EXPECT_FALSE(ui.EscapePressed());
    // With escapeAfterPolls at 2, the first two polls report no key and the third reports Escape.
    EXPECT_TRUE(ui.EscapePressed());
}
