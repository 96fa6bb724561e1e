# make test:  install what is missing, build, run every test. The lock
#             core's thread test also runs under ThreadSanitizer, and the
#             app core and the store's suites under AddressSanitizer (make
#             asan), each in its own build folder.
# make run:   install what is missing, build, start TIRLU (or, without a
#             display, take a screenshot of the demonstration data).
# make clang: the whole project with clang, warnings as errors, as GCC
#             builds it in make build.
# make install [PREFIX=/usr/local] [DESTDIR=]: build, then install TIRLU
#             as a desktop app below PREFIX; PREFIX=$HOME/.local needs no
#             root. make uninstall removes exactly what that put in place.
# make package: a Debian package of the same install, in the build folder.
BUILD ?= build
TSAN  ?= build-tsan
ASAN  ?= build-asan
CLANG ?= build-clang
BENCH ?= build-bench
JOBS  ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all setup configure build test tsan asan fuzz clang lifetimes run bench clean install uninstall package

all: build

setup:
	@bash tools/setup.sh

# Line tables only (-g1): enough for the stack trace of a failing test or a
# crash, and every compile takes about a third less time than with full
# debug information. For a debugger, configure a Debug build of its own.
$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The sanitizer runs go first so that CTest's summary closes the output.
test: build
	@$(MAKE) --no-print-directory tsan
	@$(MAKE) --no-print-directory asan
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

# clang's AddressSanitizer and UndefinedBehaviorSanitizer, float-to-integer
# casts included, every finding fatal, over the app core and App as the app
# links them, in one folder: the store's suites, the timetable reader's,
# the real root torn down at 50 random moments of a start over the study of
# ten years (its seed printed; TIRLU_SEED=<seed> replays it), and 20,000
# mutated study files, small files and records against their readers and
# writers. A clean clone builds it afresh each time: at -O1 with line tables
# only (enough for the reports' stack traces). Unity builds are no help here:
# helpers of the same name in different files' anonymous namespaces meet.
ASAN_TARGETS = store_tests feed_tests root_teardown_tests study_fuzz small_files_fuzz
# Freed memory is filled, so that Qt (not instrumented) reading a freed
# object (a QPointer made from a dangling `this`) fails as well.
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:max_free_fill_size=4096:free_fill_byte=190 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

$(ASAN)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
	  -DTIRLU_ASAN_UBSAN=ON

asan: setup $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS) --target $(ASAN_TARGETS)
	cd $(ASAN) && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS)

# Only the mutation loops of the sanitizer folder.
fuzz: setup $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS) --target study_fuzz small_files_fuzz
	cd $(ASAN) && $(ASAN_ENV) ctest --output-on-failure -R _fuzz

# Everything with clang 14, warnings as errors, as `make build` builds it
# with GCC: run it after a change before handing it in. Not part of make
# test, where only the sanitizer folder above is built with clang.
$(CLANG)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(CLANG) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

clang: setup $(CLANG)/build.ninja
	cmake --build $(CLANG) -j $(JOBS)

# Every continuation under app/ bound to its object (also a CTest test).
lifetimes:
	python3 tools/check_lifetimes.py app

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
	rm -rf $(BUILD) $(TSAN) $(ASAN) $(CLANG) $(BENCH) build-fuzz
