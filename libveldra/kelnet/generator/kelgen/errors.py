"""The one error the generator reports: what went wrong, in which file, where."""


class GeneratorError(Exception):
    def __init__(self, message, file=None, path=None):
        super().__init__(message)
        self.message = message
        self.file = file
        self.path = path

    def __str__(self):
        where = []
        if self.file:
            where.append(str(self.file))
        if self.path:
            where.append(self.path)
        if where:
            return "%s: %s" % (": ".join(where), self.message)
        return self.message
