# The two commands of the README:
#   make run    a player's build: installs only what building and running
#               need, builds the two programs and the companion files (no
#               tests), installs the companion files into drive C and opens
#               the window
#   make test   installs and builds everything, and runs every test
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: all setup configure build player install run test sanitize bench soak clean

all: build

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAZMIR_TESTS=ON -DQUAZMIR_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

player:
	@scripts/setup.sh player
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUAZMIR_TESTS=OFF -DQUAZMIR_WERROR=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

install: player
	@scripts/install-companion.sh $(BUILD)

run: install
	@$(BUILD)/bin/quazmir

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUAZMIR_SANITIZE=ON -DQUAZMIR_WERROR=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The benchmark table (bench/run.sh): emulated frames per second and the
# ratio to the raw file accesses, on the demo, on a cartridge that never
# idles, with and without a picture every frame, and on one that waits by
# polling, with its waiting loops skipped and in full, and the profile's
# top ten;
# then the window under Xvfb (bench/window.sh: frames a second quiet and
# with every core busy, the frame's time outside the wait beside headless,
# the window's core use and the sound's silent gaps), the demo with its
# sound recorded and without (bench/sound.sh), and a save and a load of a
# 512 KB cartridge and the start of a 4 GB sparse one (bench/saves.sh).
bench: build
	@bench/run.sh $(BUILD)
	@bench/window.sh $(BUILD)
	@bench/sound.sh $(BUILD)
	@bench/saves.sh $(BUILD)

# The soak (bench/soak.sh, outside make bench and CI): the busy cartridge and
# the demo for FRAMES frames each, with their memory, descriptors and frame
# rate over the run.
FRAMES ?= 100000
soak: build
	@FRAMES=$(FRAMES) bench/soak.sh $(BUILD)

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) build-release-gcc build-release-clang
