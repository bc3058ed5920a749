# Product settings and the values of the tests, in one place: the updater picks by the
# kind of build (TORVIA_TESTS), the kit check proves the kit carries the product's.
set(TORVIA_PRODUCT_NAME "Torvia")
set(TORVIA_COMPANY_NAME "Brennock Software Co.,Ltd")
# DefaultUpdateHost, AllowedUpdateDomain (lower case) and ExpectedSignerName.
set(TORVIA_PRODUCT_UPDATE_HOST "update.torvia.com")
set(TORVIA_PRODUCT_UPDATE_DOMAIN "torvia.com")
set(TORVIA_TEST_UPDATE_HOST "localhost")
set(TORVIA_TEST_UPDATE_DOMAIN "torvia.test")
set(TORVIA_UPDATE_SIGNER "Brennock Software Co.,Ltd")
set(TORVIA_UPDATE_AGREEMENT_URL "https://www.torvia.com/agreement.html")
# The largest installer the updater downloads (bytes): a longer announced length is
# refused before anything is written, a body that grows past it stops the download. The
# tests' value is the smallest above the benchmark's 100 MB download.
set(TORVIA_PRODUCT_UPDATE_MAX_INSTALLER_BYTES 1073741824)
set(TORVIA_TEST_UPDATE_MAX_INSTALLER_BYTES 134217728)
