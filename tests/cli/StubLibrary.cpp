// SPDX-License-Identifier: GPL-3.0-or-later
// A shared library with nothing in it. Built under the names of the libraries
// varnel loads when it needs them, it stands in for a library that lacks the
// functions varnel asks for.
