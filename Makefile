# Thin wrapper around CMake: `make run` starts the application, `make test` builds and runs the tests.
BUILD_DIR ?= build
RELEASE_DIR ?= build-release
ASAN_DIR ?= build-asan
JOBS ?= $(shell nproc)
# Every build compiles with clang 16 and Debian's libstdc++, Qt and QCoro (CMakeLists.txt refuses
# another compiler). A build folder configured with another compiler is configured afresh: its cache
# would keep the old one.
LTT_CXX = clang++-16
configured_cxx = $(shell sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' $(1)/CMakeCache.txt 2>/dev/null)
wanted_cxx := $(shell command -v $(LTT_CXX))
stale_compiler = $(and $(wildcard $(1)/CMakeCache.txt),$(if $(filter $(wanted_cxx),$(call configured_cxx,$(1))),,stale))
# Configures folder $(1) with clang, the options $(2) added.
configure_in = $(if $(call stale_compiler,$(1)),rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles;) \
  cmake -S . -B $(1) -G Ninja -DCMAKE_CXX_COMPILER=$(LTT_CXX) $(2) >/dev/null
# The compiler cache lives in the user's cache folder (ccache's default), outside the checkout, so a
# fresh clone of the same tree on the same machine, as CI makes, is served from it: paths under the
# source root are hashed relative to it and the working directory is left out of the hash. The shared
# precompiled headers (cmake/LttSharedHeaders.cmake) are hashed as included files: pch_defines lets
# ccache take them. Those headers hold their checkout's absolute paths, so the files compiled against
# one are served again only to a checkout at the same path (the headers' comment says why).
export CCACHE_BASEDIR = $(CURDIR)
export CCACHE_NOHASHDIR = 1
export CCACHE_SLOPPINESS = pch_defines,time_macros,include_file_mtime,include_file_ctime
# Compiled-in resources carry this date instead of their files' times, which differ in every clone.
export QT_RCC_SOURCE_DATE_OVERRIDE = 1

.PHONY: all deps configure build run test asan bench clean

all: build

deps:
	@scripts/install-deps

.PHONY: $(foreach dir,$(BUILD_DIR) $(RELEASE_DIR) $(ASAN_DIR),$(if $(call stale_compiler,$(dir)),$(dir)/build.ninja))

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	@$(call configure_in,$(BUILD_DIR),-DCMAKE_BUILD_TYPE=Debug)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target lantuotuo local-backend
	@scripts/run-local $(BUILD_DIR)

test: configure
	@scripts/run-tests $(BUILD_DIR) $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its own:
# a freed object reached by a late answer, or a temporary destroyed twice, stops the test that did it.
# It costs several times a plain build and run, so CI leaves it out. Leaks are not reported by
# default; `make asan ASAN_LEAKS=1` reports them (those inside the system libraries are left out by
# scripts/lsan-suppressions). Qt WebEngine's own page teardown frees a Chromium object
# through a pointer of another size (both the allocation and the delete inside
# libQt6WebEngineCore, on every page that goes), and ASan cannot suppress one library's reports of
# that kind, so that one check is off.
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
ASAN_LEAKS ?= 0
ASAN_OPTIONS ?= detect_leaks=$(ASAN_LEAKS):new_delete_type_mismatch=0
$(ASAN_DIR)/build.ninja: CMakeLists.txt
	@$(call configure_in,$(ASAN_DIR),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$(SANITIZE)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE)")

asan: deps $(ASAN_DIR)/build.ninja
	@ASAN_OPTIONS=$(ASAN_OPTIONS) LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions \
	  UBSAN_OPTIONS=print_stacktrace=1 scripts/run-tests $(ASAN_DIR) $(JOBS)

# Benchmarks time an optimised build of their own; the Debug tree of `make test` is never timed.
$(RELEASE_DIR)/build.ninja: CMakeLists.txt
	@$(call configure_in,$(RELEASE_DIR),-DCMAKE_BUILD_TYPE=Release)

bench: deps $(RELEASE_DIR)/build.ninja
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target benchmarks lantuotuo local-backend
	@scripts/run-benchmarks $(RELEASE_DIR)

clean:
	@rm -rf $(BUILD_DIR) $(RELEASE_DIR) $(ASAN_DIR)
