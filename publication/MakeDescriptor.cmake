# Writes Version.inf: the published version and step counts (taken from the sample
# system.ini, so that the two never disagree), then the SHA-256 of each packed file, so
# that a client can tell a damaged or forged download from a good one: the descriptor is
# signed, so the digests carry the signature over to the packed files.
# -DCONFIG=system.ini -DBATCH=System.dll -DCOMPANION=OutPut.dll -DOUTPUT=Version.inf
file(STRINGS ${CONFIG} version REGEX "^ClientVersion=")
file(STRINGS ${CONFIG} steps REGEX "^Steps=")
file(SHA256 ${BATCH} batch_sha)
file(SHA256 ${COMPANION} companion_sha)
string(STRIP "${version}" version)
string(STRIP "${steps}" steps)
file(WRITE ${OUTPUT}.tmp "${version}\r\n${steps}\r\nSystemSha256=${batch_sha}\r\nOutPutSha256=${companion_sha}\r\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
