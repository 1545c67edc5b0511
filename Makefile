# The two commands of the README:
#   make run    build, install the companion files into drive C, open the window
#   make test   build and run every test
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)

.PHONY: all setup configure build run install test sanitize bench clean

all: build

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

install: build
	@scripts/install-companion.sh $(BUILD)

run: install
	@$(BUILD)/bin/quazmir

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUAZMIR_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The benchmark table (bench/run.sh): emulated frames per second and the
# ratio to the raw file accesses, on the demo and on a cartridge that never
# idles, with and without a picture every frame; and the profile's top ten.
bench: build
	@bench/run.sh $(BUILD)

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD)
