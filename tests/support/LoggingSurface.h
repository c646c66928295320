#pragma once

#include "windowing/ImageSurface.h"

#include <string>
#include <vector>

// One event log for everything a game does to the outside, in order.
using EventLog = std::vector<std::string>;

// An image surface that notes its name in the log at the first of each run of drawing calls.
class LoggingSurface : public ImageSurface {
public:
    LoggingSurface(std::string name, int width, int height, EventLog& log)
        : ImageSurface(width, height), m_name(std::move(name)), m_log(log) {}
    void FillRect(int x1, int y1, int x2, int y2, Rgb colour) override {
        Note();
        ImageSurface::FillRect(x1, y1, x2, y2, colour);
    }
    void OutlineRect(int x1, int y1, int x2, int y2, Rgb colour) override {
        Note();
        ImageSurface::OutlineRect(x1, y1, x2, y2, colour);
    }

private:
    void Note() {
        if (m_log.empty() || m_log.back() != m_name)
            m_log.push_back(m_name);
    }
    std::string m_name;
    EventLog& m_log;
};
