# Thin wrapper around CMake + Ninja.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
NATIVE_BUILD ?= build-native
JOBS       ?= $(shell nproc)

.PHONY: all build play test test-asan asan test-tsan bench native clean

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# A Release build for this machine's processor only (-march=native), in its
# own folder; never the default.
$(NATIVE_BUILD)/build.ninja:
	cmake -S . -B $(NATIVE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARVELL_NATIVE=ON

native: $(NATIVE_BUILD)/build.ninja
	cmake --build $(NATIVE_BUILD) -j $(JOBS)

play: build
	$(BUILD)/zarvell

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVELL_SANITIZE=ON

asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ZARVELL_SANITIZED=1 ctest --output-on-failure -j $(JOBS)

# The tests of the code with threads under the thread sanitizer: the UCI
# engine, which searches on a thread of its own (and the modern search on
# several), the parallel modern search itself, and the learning tree's
# trainer, which searches on several. Only their test programs and the
# programs those run are built. A race ends the program at once, which fails
# the test that met it.
$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVELL_TSAN=ON

test-tsan: $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_uci test_learn test_parallel
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 abort_on_error=1" ZARVELL_SANITIZED=1 \
	  ctest --output-on-failure -j $(JOBS) -E '_NOT_BUILT$$'

bench: build
	$(BUILD)/zarvell-uci bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(NATIVE_BUILD) build-clang
