# Quillon: set-up, build and test entry points.
#   make run            install what is missing, build, start the program (needs a display;
#                       without one: xvfb-run -a make run)
#   make test           install, build, run every test through ctest
#   make test-sanitize  the headless tests under AddressSanitizer and UBSan, then the GUI tests
#                       under Xvfb (leak detection off there: GTK's own allocations are not ours)
#   make test-tsan      the threaded drawing tests (label tsan) under ThreadSanitizer
#   make bench          build, then run every benchmark in build/bin (the view's under Xvfb)
#   make fuzz           build the libFuzzer targets with clang in build-fuzz, run the buffer
#                       targets 60 s each
#   make fuzz-smoke     run the GDSII, Gerber, Excellon, DXF and markup reader fuzz targets 30 s each
#                       from their seeds, in a scratch directory that must be empty afterwards

BUILD      ?= build
SANBUILD   ?= build-sanitize
TSANBUILD  ?= build-tsan
FUZZBUILD  ?= build-fuzz
FUZZ_TIME  ?= 60
JOBS       ?= $(shell nproc)
XVFB       := xvfb-run -a -s "-screen 0 1600x1200x24"
GUI_ENV    := GSETTINGS_BACKEND=memory GTK_OVERLAY_SCROLLING=0
# The sanitizer and fuzz builds optimise lightly and keep line tables only: they compile much
# faster on small machines and still give symbolised stack traces.
CHECK_OPT  := -O1 -g1 -DNDEBUG
# At -O1 under AddressSanitizer g++ reports uninitialised use inside libstdc++'s std::function
# (through std::regex), a known false positive.
SAN_OPT    := $(CHECK_OPT) -Wno-maybe-uninitialized

.PHONY: all deps configure build run test test-sanitize test-tsan bench fuzz-build fuzz fuzz-smoke clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The display is checked before the build, so a machine without one learns it at once.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "quillon needs a display; on a machine without one use: xvfb-run -a make run" >&2; \
	  exit 1; \
	fi
	@$(MAKE) --no-print-directory build
	exec $(BUILD)/bin/quillon

test: build
	ctest --test-dir $(BUILD) -L headless --output-on-failure --no-tests=error -j$(JOBS)
	@if ctest --test-dir $(BUILD) -N -L gui | grep -q 'Test *#'; then \
	  echo "Running GUI tests under Xvfb"; \
	  $(GUI_ENV) $(XVFB) ctest --test-dir $(BUILD) -L gui --output-on-failure --no-tests=error; \
	else \
	  echo "No GUI tests yet; skipping the Xvfb run."; \
	fi

# tests/lsan.supp holds only fontconfig, which loses a few hundred bytes once while it parses
# its configuration.
test-sanitize: deps
	cmake -S . -B $(SANBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=ON \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(SAN_OPT)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(SAN_OPT)"
	cmake --build $(SANBUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir $(SANBUILD) -L headless --output-on-failure --no-tests=error -j$(JOBS)
	$(GUI_ENV) ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(XVFB) ctest --test-dir $(SANBUILD) -L gui --output-on-failure --no-tests=error

# Only the tests labelled tsan are built. The suppressions name only uninstrumented system
# libraries (fontconfig, glib, pango, cairo, freetype), never our own code.
TSAN_TARGETS := raster_tests drawing_tests renderer_thread_tests traverser_tests instance_cache_tests \
                drawer_thread_tests print_job_core_tests \
                entity_pool_tests convert_thread_tests

test-tsan: deps
	cmake -S . -B $(TSANBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TSAN=ON \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(CHECK_OPT)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(CHECK_OPT)"
	cmake --build $(TSANBUILD) -j$(JOBS) --target $(TSAN_TARGETS)
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1" \
	  ctest --test-dir $(TSANBUILD) -L tsan --output-on-failure --no-tests=error -j$(JOBS)

# The view drawing, pan, Layers dialog and markup repaint benchmarks open a window, and the export
# benchmark starts the toolkit for its PostScript context, the print benchmark prints a view:
# they run under Xvfb.
bench: build
	@for b in $(BUILD)/bin/*_bench; do echo "== $$b"; \
	  case $$b in \
	    *view_draw_bench|*view_pan_bench|*layers_dialog_bench|*export_bench|*markup_view_bench|*print_bench) $(GUI_ENV) $(XVFB) $$b || exit 1 ;; \
	    *) $$b || exit 1 ;; \
	  esac; \
	done

# The fuzz targets link -fsanitize=fuzzer,address,undefined themselves; the libraries under them
# get the instrumentation without libFuzzer's main. Only the fuzz targets and what they link are
# built. Each target keeps its corpus in $(FUZZBUILD)/corpus/<target> and writes any crashing
# input to $(FUZZBUILD)/artifacts/.
FUZZ_TARGETS := parser_buffer_fuzz writer_roundtrip_fuzz
FUZZ_ALL     := $(FUZZ_TARGETS) gdsii_reader gerber_reader excellon_reader dxf_reader markup_reader
FUZZ_LIB_FLAGS := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all \
                  -fno-omit-frame-pointer

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="$(CHECK_OPT)" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(CHECK_OPT)" \
	  -DQUILLON_FUZZ=ON -DCMAKE_C_FLAGS="$(FUZZ_LIB_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_LIB_FLAGS)"
	cmake --build $(FUZZBUILD) -j$(JOBS) --target $(FUZZ_ALL)
	@mkdir -p $(FUZZBUILD)/artifacts

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZBUILD)/corpus/$$t; \
	  echo "== $$t for $(FUZZ_TIME) s"; \
	  $(FUZZBUILD)/bin/$$t -max_total_time=$(FUZZ_TIME) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZBUILD)/artifacts/$$t- $(FUZZBUILD)/corpus/$$t || exit 1; \
	done

# The GDSII, Gerber, Excellon and DXF readers from their fixtures and, when the shared corpus
# is there, its smaller GDSII, Gerber, drill and DXF files.
fuzz-smoke: fuzz-build
	@mkdir -p $(FUZZBUILD)/corpus/gdsii_reader $(FUZZBUILD)/seeds/gdsii
	@cp fuzz/seeds/gdsii/* $(FUZZBUILD)/seeds/gdsii/
	@if [ -d ../shared/corpus ]; then \
	  find ../shared/corpus -name '*.gds*' -size -300k -exec cp {} $(FUZZBUILD)/seeds/gdsii/ \; ; \
	fi
	@rm -rf $(FUZZBUILD)/scratch && mkdir -p $(FUZZBUILD)/scratch
	TMPDIR=$(CURDIR)/$(FUZZBUILD)/scratch \
	  $(FUZZBUILD)/bin/gdsii_reader -max_total_time=30 -max_len=262144 -rss_limit_mb=2048 \
	  -timeout=10 -print_final_stats=1 -artifact_prefix=$(FUZZBUILD)/artifacts/gdsii_reader- \
	  $(FUZZBUILD)/corpus/gdsii_reader $(FUZZBUILD)/seeds/gdsii
	@mkdir -p $(FUZZBUILD)/corpus/gerber_reader $(FUZZBUILD)/seeds/gerber
	@cp fuzz/seeds/gerber/* $(FUZZBUILD)/seeds/gerber/
	@if [ -d ../shared/corpus ]; then \
	  grep -v '^#' tests/codec/gerber/corpus_gerber.txt | sed 's|^|../shared/corpus/|' | \
	    xargs -d '\n' -I{} find {} -size -300k -exec cp {} $(FUZZBUILD)/seeds/gerber/ \; ; \
	fi
	TMPDIR=$(CURDIR)/$(FUZZBUILD)/scratch \
	  $(FUZZBUILD)/bin/gerber_reader -max_total_time=30 -max_len=262144 -rss_limit_mb=2048 \
	  -timeout=10 -print_final_stats=1 -artifact_prefix=$(FUZZBUILD)/artifacts/gerber_reader- \
	  $(FUZZBUILD)/corpus/gerber_reader $(FUZZBUILD)/seeds/gerber
	@mkdir -p $(FUZZBUILD)/corpus/excellon_reader $(FUZZBUILD)/seeds/excellon
	@cp fuzz/seeds/excellon/* $(FUZZBUILD)/seeds/excellon/
	@if [ -d ../shared/corpus ]; then \
	  grep -v '^#' tests/codec/gerber/corpus_drill.txt | sed 's|^|../shared/corpus/|' | \
	    xargs -d '\n' -I{} find {} -size -300k -exec cp {} $(FUZZBUILD)/seeds/excellon/ \; ; \
	fi
	TMPDIR=$(CURDIR)/$(FUZZBUILD)/scratch \
	  $(FUZZBUILD)/bin/excellon_reader -max_total_time=30 -max_len=262144 -rss_limit_mb=2048 \
	  -timeout=10 -print_final_stats=1 -artifact_prefix=$(FUZZBUILD)/artifacts/excellon_reader- \
	  $(FUZZBUILD)/corpus/excellon_reader $(FUZZBUILD)/seeds/excellon
	@mkdir -p $(FUZZBUILD)/corpus/dxf_reader $(FUZZBUILD)/seeds/dxf
	@cp fuzz/seeds/dxf/* $(FUZZBUILD)/seeds/dxf/
	@if [ -d ../shared/corpus ]; then \
	  find ../shared/corpus \( -iname '*.dxf' -o -iname '*.dxf.gz' \) -size -300k \
	    -exec cp {} $(FUZZBUILD)/seeds/dxf/ \; ; \
	fi
	TMPDIR=$(CURDIR)/$(FUZZBUILD)/scratch \
	  $(FUZZBUILD)/bin/dxf_reader -max_total_time=30 -max_len=262144 -rss_limit_mb=2048 \
	  -timeout=10 -print_final_stats=1 -dict=fuzz/dxf.dict \
	  -artifact_prefix=$(FUZZBUILD)/artifacts/dxf_reader- \
	  $(FUZZBUILD)/corpus/dxf_reader $(FUZZBUILD)/seeds/dxf
	@mkdir -p $(FUZZBUILD)/corpus/markup_reader
	TMPDIR=$(CURDIR)/$(FUZZBUILD)/scratch \
	  $(FUZZBUILD)/bin/markup_reader -max_total_time=30 -max_len=262144 -rss_limit_mb=2048 \
	  -timeout=10 -print_final_stats=1 \
	  -artifact_prefix=$(FUZZBUILD)/artifacts/markup_reader- \
	  $(FUZZBUILD)/corpus/markup_reader fuzz/seeds/markup
	@# The targets leave no scratch file behind.
	@if [ -n "$$(ls -A $(FUZZBUILD)/scratch)" ]; then \
	  echo "a reader fuzz target left files behind:"; ls -l $(FUZZBUILD)/scratch; exit 1; \
	fi

clean:
	rm -rf $(BUILD) $(SANBUILD) $(TSANBUILD) $(FUZZBUILD)
