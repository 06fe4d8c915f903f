/* The outside anchor of the workbook benchmark: libxlsxwriter alone, in constant-memory mode,
 * writes rows it already holds in memory. The rows come from a CSV file (psql's output of the
 * query the benchmark fetches: g, md5 text, g*1.5 as text, the time as Unix seconds, the
 * Boolean as True/False), read before the clock starts. Prints the write's wall time and how
 * much the resident memory grew during it (sampled every millisecond by a second thread).
 *
 *   bench_xlsx_anchor <rows.csv> <out.xlsx>
 */
#include <xlsxwriter.h>

#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct {
    double g;
    char md5[33];
    char half[32];
    double when;
    char flag[6];
} row_t;

static long rss_kb(void)
{
    long size = 0, resident = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (fscanf(f, "%ld %ld", &size, &resident) != 2)
        resident = 0;
    fclose(f);
    return resident * 4;
}

static atomic_int done;
static atomic_long peak;

static void *sample(void *arg)
{
    (void)arg;
    while (!atomic_load(&done)) {
        long now = rss_kb();
        if (now > atomic_load(&peak))
            atomic_store(&peak, now);
        struct timespec ms = {0, 1000000};
        nanosleep(&ms, NULL);
    }
    return NULL;
}

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: bench_xlsx_anchor <rows.csv> <out.xlsx>\n");
        return 2;
    }
    FILE *in = fopen(argv[1], "r");
    if (!in) {
        perror(argv[1]);
        return 1;
    }
    size_t count = 0, capacity = 1024;
    row_t *rows = malloc(capacity * sizeof(row_t));
    char line[256];
    while (fgets(line, sizeof line, in)) {
        if (count == capacity) {
            capacity *= 2;
            rows = realloc(rows, capacity * sizeof(row_t));
        }
        row_t *r = &rows[count];
        char *fields[5];
        char *p = line;
        for (int i = 0; i < 5; ++i) {
            fields[i] = p;
            p = strpbrk(p, ",\n");
            if (p)
                *p++ = 0;
            else
                p = line + strlen(line);
        }
        r->g = atof(fields[0]);
        snprintf(r->md5, sizeof r->md5, "%s", fields[1]);
        snprintf(r->half, sizeof r->half, "%s", fields[2]);
        r->when = atof(fields[3]) / 86400.0 + 25569.0;
        snprintf(r->flag, sizeof r->flag, "%s", fields[4]);
        ++count;
    }
    fclose(in);

    long before = rss_kb();
    atomic_store(&peak, before);
    pthread_t sampler;
    pthread_create(&sampler, NULL, sample, NULL);
    double t0 = now_ms();

    lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL};
    lxw_workbook *book = workbook_new_opt(argv[2], &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format *stamp = workbook_add_format(book);
    format_set_num_format(stamp, "mm/dd/yyyy hh:mm:ss");
    const char *heads[] = {"g", "md5", "?column?", "?column?", "?column?"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(sheet, 0, c, heads[c], c == 0 || c == 3 ? NULL : text);
    for (size_t i = 0; i < count; ++i) {
        const row_t *r = &rows[i];
        lxw_row_t row = (lxw_row_t)(i + 1);
        worksheet_write_number(sheet, row, 0, r->g, NULL);
        worksheet_write_string(sheet, row, 1, r->md5, text);
        worksheet_write_string(sheet, row, 2, r->half, text);
        worksheet_write_number(sheet, row, 3, r->when, stamp);
        worksheet_write_string(sheet, row, 4, r->flag, text);
    }
    lxw_error err = workbook_close(book);
    double ms = now_ms() - t0;
    atomic_store(&done, 1);
    pthread_join(sampler, NULL);
    if (err != LXW_NO_ERROR) {
        fprintf(stderr, "error: %s\n", lxw_strerror(err));
        return 1;
    }
    printf("rows=%zu\nexport_ms=%.0f\nrss_growth_kb=%ld\n", count, ms, atomic_load(&peak) - before);
    free(rows);
    return 0;
}
