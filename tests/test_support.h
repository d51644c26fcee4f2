#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Runs each test in a fresh empty working directory, so game_log.txt and save.dat of one test
// never meet another's. The directory is removed afterwards.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dir;

private:
    std::filesystem::path previous_;
};

// The messages of game_log.txt in the working directory, without their timestamps.
std::vector<std::string> log_messages();

// Reads a whole file as bytes; empty when it does not exist.
std::string read_file(const std::filesystem::path& path);
