// The program clock: hundredths of a second since the program started, from
// a monotonic clock, so short time limits are measured exactly; and the
// clock of one timed move choice, which the search polls at every node.
#pragma once

int ElapsedHundredths();

// Reads the program clock only once every Interval() polls: the interval
// grows by 100 polls whenever a read finds the clock hardly moved (less than
// 5 hundredths since the last read) and is halved when the time is found up
// more than 10 hundredths after the last read, so that reads stay rare
// without overshooting by much. The interval carries over from one move
// choice to the next.
class SearchClock {
public:
    enum class Reading { NOT_READ, TIME_LEFT, TIME_UP };

    // A move choice whose clock reads start now and whose time is up at stop.
    void Start(int start, int stop) {
        lastRead = start;
        stopTime = stop;
        polls = 0;
    }
    // One poll: most polls do not read the clock.
    Reading Poll() {
        if (++polls < interval) return Reading::NOT_READ;
        polls = 0;
        const int now = ElapsedHundredths();
        if (now >= stopTime) {
            upAt = now;
            return Reading::TIME_UP;
        }
        // The clock has hardly moved since the last read: read it less often.
        if (now - lastRead < 5) interval += 100;
        lastRead = now;
        return Reading::TIME_LEFT;
    }
    // The time found up by the last poll ends the search: read too late,
    // the clock is read more often next time.
    void Expire() {
        if (upAt - lastRead > 10) interval /= 2;
    }

    int Interval() const { return interval; }
    int Polls() const { return polls; }  // since the last read or the start
    int LastRead() const { return lastRead; }

private:
    int stopTime = 0;
    int polls = 0;
    int interval = 100;
    int lastRead = 0;
    int upAt = 0;
};
