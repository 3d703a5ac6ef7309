// A console interface driven from memory: its input is a fixed text and its
// output and error streams are collected for comparison.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "search/transtable.h"
#include "ui/uistdio.h"

class Console {
public:
    explicit Console(const std::string& typed = "") : input(typed) {
        in = this->input.empty() ? fopen("/dev/null", "r")
                                 : fmemopen(this->input.data(), this->input.size(), "r");
        out = open_memstream(&outText, &outSize);
        err = open_memstream(&errText, &errSize);
        ui = new ChessUI_stdio(in, out, err);
        ui->SetComputerTable(table);
    }
    ~Console() {
        delete ui;
        fclose(in);
        fclose(out);
        fclose(err);
        free(outText);
        free(errText);
    }
    std::string Out() {
        fflush(out);
        std::string text(outText, outSize);
        fseek(out, 0, SEEK_SET);
        outSize = 0;
        return text;
    }
    std::string Err() {
        fflush(err);
        return std::string(errText, errSize);
    }

    std::string input;
    FILE* in;
    FILE* out;
    FILE* err;
    char* outText = nullptr;
    size_t outSize = 0;
    char* errText = nullptr;
    size_t errSize = 0;
    TranspositionTable table;  // for the computer players the console creates
    ChessUI_stdio* ui;
};
