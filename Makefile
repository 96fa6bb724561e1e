# make test: install what is missing, build, run every test.
# make run:  install what is missing, build, start TIRLU (or, without a
#            display, take a screenshot of the demonstration data).
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all setup configure build test run bench clean

all: build

setup:
	@bash tools/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@bash tools/run.sh $(BUILD)

bench: build
	cmake --build $(BUILD) --target benchmarks

clean:
	rm -rf $(BUILD)
