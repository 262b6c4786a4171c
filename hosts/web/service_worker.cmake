# Writes the page's service worker (cmake -P): service-worker.js.in with the
# build's version, a digest of every file it keeps, so that a new build is a
# new worker and a new cache. Given: TEMPLATE, OUTPUT, DIRECTORY, FILES (a
# ;-list of names in DIRECTORY).
set(digests "")
set(listed "\"./\"")
foreach(name ${FILES})
  file(SHA256 "${DIRECTORY}/${name}" digest)
  string(APPEND digests "${name}:${digest}\n")
  string(APPEND listed ", \"${name}\"")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 KESTRAN_PAGE_VERSION)
set(KESTRAN_PAGE_FILES "${listed}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
