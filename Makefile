# Quillon: set-up, build and test entry points.
#   make run            install what is missing, build, start the program
#   make test           install, build, run every test through ctest
#   make test-sanitize  the headless tests under AddressSanitizer and UBSan
#   make bench          build, then run every benchmark in build/bin

BUILD      ?= build
SANBUILD   ?= build-sanitize
JOBS       ?= $(shell nproc)
XVFB       := xvfb-run -a -s "-screen 0 1600x1200x24"
GUI_ENV    := GSETTINGS_BACKEND=memory GTK_OVERLAY_SCROLLING=0

.PHONY: all deps configure build run test test-sanitize bench clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ -x $(BUILD)/bin/quillon ]; then \
	  exec $(BUILD)/bin/quillon; \
	else \
	  echo "The program quillon is not built yet. Built so far in $(BUILD)/bin:"; \
	  ls -1 $(BUILD)/bin 2>/dev/null | sed 's/^/  /'; \
	fi

test: build
	ctest --test-dir $(BUILD) -L headless --output-on-failure --no-tests=error -j$(JOBS)
	@if ctest --test-dir $(BUILD) -N -L gui | grep -q 'Test *#'; then \
	  echo "Running GUI tests under Xvfb"; \
	  $(GUI_ENV) $(XVFB) ctest --test-dir $(BUILD) -L gui --output-on-failure --no-tests=error; \
	else \
	  echo "No GUI tests yet; skipping the Xvfb run."; \
	fi

test-sanitize: deps
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=ON
	cmake --build $(SANBUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(SANBUILD) -L headless --output-on-failure --no-tests=error -j$(JOBS)

bench: build
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(SANBUILD)
