"""Sends one query with its parameters the way an application does, through libpq's extended
protocol (PQexecParams: the values travel apart from the statement's text), and prints its
SQLSTATE or "ok". libpq through ctypes, so that the test needs no driver beyond the server's own
client library.

    login_client.py CONNINFO QUERY [PARAMETER...]
"""

import ctypes
import ctypes.util
import sys

PGRES_COMMAND_OK = 1
PGRES_TUPLES_OK = 2
CONNECTION_OK = 0
PG_DIAG_SQLSTATE = ord("C")


def main(conninfo, query, *parameters):
    libpq = ctypes.CDLL(ctypes.util.find_library("pq") or "libpq.so.5")
    libpq.PQconnectdb.restype = ctypes.c_void_p
    libpq.PQconnectdb.argtypes = [ctypes.c_char_p]
    libpq.PQstatus.argtypes = [ctypes.c_void_p]
    libpq.PQerrorMessage.restype = ctypes.c_char_p
    libpq.PQerrorMessage.argtypes = [ctypes.c_void_p]
    libpq.PQexecParams.restype = ctypes.c_void_p
    libpq.PQexecParams.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p,
                                   ctypes.POINTER(ctypes.c_char_p), ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    libpq.PQresultStatus.argtypes = [ctypes.c_void_p]
    libpq.PQresultErrorField.restype = ctypes.c_char_p
    libpq.PQresultErrorField.argtypes = [ctypes.c_void_p, ctypes.c_int]
    libpq.PQclear.argtypes = [ctypes.c_void_p]
    libpq.PQfinish.argtypes = [ctypes.c_void_p]

    connection = libpq.PQconnectdb(conninfo.encode())
    if libpq.PQstatus(connection) != CONNECTION_OK:
        print("cannot connect: " + libpq.PQerrorMessage(connection).decode(), file=sys.stderr)
        return 2
    values = (ctypes.c_char_p * max(1, len(parameters)))(*[p.encode() for p in parameters])
    result = libpq.PQexecParams(connection, query.encode(), len(parameters), None, values, None, None, 0)
    if libpq.PQresultStatus(result) in (PGRES_COMMAND_OK, PGRES_TUPLES_OK):
        print("ok")
    else:
        print((libpq.PQresultErrorField(result, PG_DIAG_SQLSTATE) or b"?????").decode())
    libpq.PQclear(result)
    libpq.PQfinish(connection)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
