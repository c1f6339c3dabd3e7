// The fixture of the shell's tests: a fresh desktop, decoder script and
// shell for each test, and checks that nothing is left behind.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "memory/memory.h"
#include "shell/shell_state.h"
#include "shell/viewer_main.h"
#include "tests/shell/recording_platform.h"
#include "tests/shell/scripted_decoder.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_platform();
        reset_scripted_decoder();
        shell = ShellState{};
        blocks_before_ = global_blocks_alive();
    }

    void TearDown() override
    {
        if (platform.window != nullptr && !platform.destroyed)
            send_message(platform.window, WM_CLOSE, 0, 0);
        // As the platform stops.
        empty_clipboard();
        EXPECT_EQ(global_blocks_alive(), blocks_before_) << "a picture was not freed";
    }

    // Starts the program as from a terminal; the message loop returns at
    // once, as nothing is waiting.
    void start(const std::string& file_argument = "") { viewer_main(file_argument); }

    // Starts the program on a picture of the given size.
    void start_with_picture(int32_t width, int32_t height, ImageType type = IMAGE_GRAY)
    {
        scripted_decodes.push_back({.width = width, .height = height, .image_type = type});
        start("picture.jpg");
    }

    void command(uint16_t id) { send_message(platform.window, WM_COMMAND, id, 0); }

    void scroll(ScrollBar bar, uintptr_t code, int32_t thumb = 0)
    {
        send_message(platform.window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, code, thumb);
    }

    // Decodes a file chosen in the Open dialog.
    void open(const std::string& path, ScriptedDecode script)
    {
        scripted_decodes.push_back(script);
        platform.open_dialog_chooses = true;
        platform.open_dialog_path = path;
        command(CMD_OPEN);
    }

private:
    int blocks_before_ = 0;
};

// Names a case of a table for the test's name: its `name`, with each
// character that is not a letter or digit made '_'.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

// A ShellTest over the cases of a table.
template <typename Case>
class ShellCaseTest : public ShellTest, public ::testing::WithParamInterface<Case> {};
