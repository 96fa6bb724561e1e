# make test: install what is missing, build, run every test.
#            The lock core's thread test also runs under ThreadSanitizer,
#            in its own build folder.
# make run:  install what is missing, build, start TIRLU (or, without a
#            display, take a screenshot of the demonstration data).
# make install [PREFIX=/usr/local] [DESTDIR=]: build, then install TIRLU
#            as a desktop app below PREFIX; PREFIX=$HOME/.local needs no
#            root. make uninstall removes exactly what that put in place.
# make package: a Debian package of the same install, in the build folder.
BUILD ?= build
TSAN  ?= build-tsan
FUZZ  ?= build-fuzz
BENCH ?= build-bench
JOBS  ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all setup configure build test tsan fuzz run bench clean install uninstall package

all: build

setup:
	@bash tools/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The sanitizer runs go first so that CTest's summary closes the output.
test: build
	@$(MAKE) --no-print-directory tsan
	@$(MAKE) --no-print-directory fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(TSAN)/build.ninja:
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRLU_TSAN=ON

# Only the lock core's thread test and what it links are built with the
# sanitizer. Qt's thread pool hands work over through futexes that an
# uninstrumented Qt hides from the sanitizer, so the study's pool-thread
# tests report Qt's own hand-off as a race.
tsan: setup $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS) --target lock_core_threads_tests
	TSAN_OPTIONS=halt_on_error=1 QT_QPA_PLATFORM=offscreen TZ=Europe/Amsterdam \
	  $(TSAN)/tests/lock/core/lock_core_threads_tests

# Mutated study files, small files and records against their readers and
# writers under clang's ASan and UBSan, 20,000 inputs for each target.
$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRLU_ASAN_UBSAN=ON

fuzz: setup $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target study_fuzz small_files_fuzz
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  $(FUZZ)/tests/app/study/study_fuzz 20000
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  $(FUZZ)/tests/app/study/small_files_fuzz 20000

run: build
	@bash tools/run.sh $(BUILD)

# The list of what was installed is moved out of CMake's way: every install
# from this build (a package, the tests' check) writes CMake's list again,
# and one that root left behind would stand in its way.
# CMake's list leaves DESTDIR out; the kept one holds the paths as written.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/tirlu-installed.txt
	rm -f $(BUILD)/install_manifest.txt

uninstall:
	cmake -DMANIFEST=$(BUILD)/tirlu-installed.txt -P dist/Uninstall.cmake
	rm -f $(BUILD)/tirlu-installed.txt

package: build
	cd $(BUILD) && cpack --config CPackConfig.cmake

# Figures come from a Release build of their own.
$(BENCH)/build.ninja:
	cmake -S . -B $(BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release

bench: setup $(BENCH)/build.ninja
	cmake --build $(BENCH) -j $(JOBS) --target benchmarks

clean:
	rm -rf $(BUILD) $(TSAN) $(FUZZ) $(BENCH)
